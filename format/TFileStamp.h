// What a local file was when it was read, to tell later whether it has
// changed: its size and the time it was last written. A file that cannot
// be looked at has the empty stamp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

struct TFileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type time{};
  bool operator==(const TFileStamp&) const = default;

  static TFileStamp Of(const std::string& file) {
    std::error_code error;
    TFileStamp stamp{std::filesystem::file_size(file, error), {}};
    if (!error) stamp.time = std::filesystem::last_write_time(file, error);
    return error ? TFileStamp{} : stamp;
  }
};
