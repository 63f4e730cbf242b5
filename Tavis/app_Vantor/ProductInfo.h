#pragma once

// Identity of the product, shared by every plug-in format and the installation layout.
namespace ProductInfo
{
inline constexpr const char* name = "Tavi Vantor";
inline constexpr const char* maker = "Vireon";
inline constexpr const char* version = "1.0.1";
inline constexpr const char* pluginCode = "VNTR";
inline constexpr const char* makerCode = "Virn";
} // namespace ProductInfo
