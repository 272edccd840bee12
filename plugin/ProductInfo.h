// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/** Constants that identify the product to the kit's services and to the user's settings. */
namespace ProductInfo
{
inline constexpr const char* productId = "tarnel";
inline constexpr const char* productName = "Tarnel";
inline constexpr const char* version = TARNEL_VERSION; // the project version in CMakeLists.txt
inline constexpr const char* settingsFolder = "KELVOR/Tarnel";
// The saved state's root element: it lives in users' projects, so it never changes.
inline constexpr const char* stateType = "DozuveRedavState";
inline constexpr const char* enabledParameterId = "enabled";

// The maker's service; its base address is the build setting TARNEL_SERVICE_BASE_URL.
inline constexpr const char* serviceBaseUrl = TARNEL_SERVICE_BASE_URL;
inline constexpr const char* updateFeedPath = "/api/updates/tarnel.json";
inline constexpr const char* heartbeatPath = "/api/telemetry/heartbeat";
inline constexpr const char* supportPath = "/api/plugin-support";
inline constexpr const char* includeProjectLabel = "Include current plugin state as project JSON";

// Versions of the consent sentence and of the welcome dialog; a change asks the user again.
inline constexpr const char* consentVersion = "2026-07-10";
inline constexpr const char* welcomeVersion = "2026-08-26";

// Pages of the maker's website, under the service's base address.
inline constexpr const char* websitePath = "/";
inline constexpr const char* guidePath = "/tarnel/guide/";
inline constexpr const char* contactPath = "/contact/";
inline constexpr const char* communityPath = "/discord/"; // forwards to the maker's community invite
inline constexpr const char* termsPath = "/terms/";
inline constexpr const char* welcomeTermsPath = "/terms";
inline constexpr const char* noticesPath = "/terms/#third-party-notices";
inline constexpr const char* mcpPath = "/mcp/";

// Texts of the dialogs.
inline constexpr const char* welcomeDescription =
    "Tarnel holds notes across loop restarts. MIDI only. Place it before an instrument. Use ? for details.";

inline constexpr const char* quickStartTitle = "Quick start";
inline constexpr const char* quickStartBody =
    "Place Tarnel after your MIDI source and before an instrument. Tarnel processes MIDI, not audio.\n"
    "1. Draw a note to the end of a looping clip.\n"
    "2. Leave Enabled on and start the DAW transport.\n"
    "3. Return the same pitch and channel within 30 ms to keep it held without a new attack.";

inline constexpr const char* rearmTitle = "Re-arm notes";
inline constexpr const char* rearmBody =
    "After changing instrument presets, press Re-arm Notes. Notes play again on the next incoming note-on.";
} // namespace ProductInfo
