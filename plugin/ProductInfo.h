#pragma once

/** Constants that identify the product to the kit's services and to the user's settings. */
namespace ProductInfo
{
inline constexpr const char* productId = "tarnel";
inline constexpr const char* productName = "Tarnel";
inline constexpr const char* version = TARNEL_VERSION; // the project version in CMakeLists.txt
inline constexpr const char* settingsFolder = "KELVOR/Tarnel";
inline constexpr const char* stateType = "DozuveRedavState";
inline constexpr const char* enabledParameterId = "enabled";

// The versions of the consent text and of the welcome dialog the user last acknowledged;
// changing one shows the welcome dialog again.
inline constexpr const char* consentVersion = "2026-07-10";
inline constexpr const char* welcomeVersion = "2026-08-26";

// The maker's service; its base address is the build setting TARNEL_SERVICE_BASE_URL.
inline constexpr const char* serviceBaseUrl = TARNEL_SERVICE_BASE_URL;
inline constexpr const char* updateFeedPath = "/api/updates/tarnel.json";
inline constexpr const char* heartbeatPath = "/api/telemetry/heartbeat";
inline constexpr const char* supportPath = "/api/plugin-support";
inline constexpr const char* includeProjectLabel = "Include current plugin state as project JSON";
} // namespace ProductInfo
