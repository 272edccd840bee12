#pragma once

/** Constants that identify the product to the kit's services and to the user's settings. */
namespace ProductInfo
{
inline constexpr const char* productId = "tarnel";
inline constexpr const char* productName = "Tarnel";
inline constexpr const char* version = "1.3.4";
inline constexpr const char* settingsFolder = "KELVOR/Tarnel";
inline constexpr const char* stateType = "DozuveRedavState";
inline constexpr const char* enabledParameterId = "enabled";
} // namespace ProductInfo
