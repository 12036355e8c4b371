// Names that every part of the registration program shares.
#pragma once

namespace reg {

// Profile section of the saved registration fields.
inline constexpr char kGeneralSection[] = "General";

// Keys of the product list in the system-information record; "prod"
// followed by a number names one product.
inline constexpr char kNumOfProds[] = "numOfProds";
inline constexpr char kProd[] = "prod";
inline constexpr char kProdName[] = "prodName";

// Question keys that the system-information record fills.
inline constexpr char kQ2[] = "q2";
inline constexpr char kQ3[] = "q3";
inline constexpr char kQ15[] = "q15";
inline constexpr char kQ16[] = "q16";
inline constexpr char kQ17[] = "q17";

// The two explicit values of the option "connect".
inline constexpr char kDirect[] = "Direct";
inline constexpr char kDirectIP[] = "DirectIP";

// The maker's registration server by name and by address. These are only
// the defaults of the settings that name the endpoints; they reach no one.
inline constexpr char kDefaultServerName[] = "registration.zorvik.invalid";
inline constexpr char kDefaultServerAddress[] = "";

inline constexpr char kDefaultSocksPort[] = "1080";
inline constexpr char kDefaultHttpPort[] = "80";

inline constexpr char kSocksRefused[] = "The Socks server refused the request.";

// The program's registry key below HKEY_CURRENT_USER; a section name follows.
inline constexpr char kSettingsKey[] = "Software\\Zorvik\\Product Registration\\";

}  // namespace reg
