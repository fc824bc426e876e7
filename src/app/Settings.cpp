/*
 * Reads TOML settings over the values already in an AppSettings and can write the defaults out as
 * such a file. LoadFile only gets the text and passes it to LoadText, which checks the entries one
 * by one against a type and a range. The first bad entry ends the load with its place in the
 * error. Entries stored before it stay in the settings, so after a false result they are a mix of
 * old and new.
 */
#include "app/Settings.h"

#include <toml++/toml.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace brisolia {

namespace {

std::string Where(const toml::source_region& r) {
  return "line " + std::to_string(r.begin.line) + ", column " + std::to_string(r.begin.column);
}

}  // namespace

bool AppSettings::LoadFile(const std::string& path, AppSettings& s, std::string& error) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // Must come before the test of ec, which may be set for a missing file too. The settings then
  // stay as they were.
  if (status.type() == std::filesystem::file_type::not_found) return true;
  if (ec || !std::filesystem::is_regular_file(status)) {
    error = path + ": not a readable file" + (ec ? " (" + ec.message() + ")" : std::string());
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The test is on `in`, not `text`: copying an empty file sets the fail bit on `text`, and an
  // empty file is a valid one that changes nothing.
  if (!in) {
    error = path + ": cannot read it";
    return false;
  }
  return LoadText(text.str(), path, s, error);
}

bool AppSettings::LoadText(std::string_view text, const std::string& path, AppSettings& s, std::string& error) {
  toml::table table;
  try {
    table = toml::parse(text, path);
  } catch (const toml::parse_error& e) {
    error = path + ": " + std::string(e.description()) + " at " + Where(e.source());
    return false;
  }
  // toml++ keeps a table sorted by key, so with several bad entries the first by name is reported,
  // not the first in the file.
  for (auto&& entry : table) {
    const auto& key = entry.first;
    const toml::node& node = entry.second;  // named, not bound: lambdas below capture it
    std::string k(key.str());
    auto where = path + ": " + Where(node.source());
    // The need... helpers share one contract: store the value and return true, or set `error`,
    // leave `out` alone and return false. They capture this entry's node, key and place, so they
    // are made anew for each entry.
    auto needInt = [&](int& out, int low, int high) {
      // Integer first: toml++ converts a float like 5e108 to int64 unchecked.
      const auto v = node.is_integer() ? node.value<int64_t>() : std::nullopt;
      if (!v || *v < low || *v > high) {
        error = where + ": '" + k + "' must be an integer from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
      }
      out = static_cast<int>(*v);
      return true;
    };
    auto needNumber = [&](double& out, double low, double high) {
      auto v = node.value<double>();
      // Written so that NaN fails too: it compares false with everything.
      if (!v || !(node.is_floating_point() || node.is_integer()) || !(*v >= low && *v <= high)) {
        // A stream prints the limit 60 as "60", where std::to_string would give "60.000000".
        std::ostringstream m;
        m << where << ": '" << k << "' must be a number from " << low << " to " << high;
        error = m.str();
        return false;
      }
      out = *v;
      return true;
    };
    auto needString = [&](std::string& out) {
      if (!node.is_string()) {
        error = where + ": '" + k + "' must be a string";
        return false;
      }
      out = *node.value<std::string>();
      return true;
    };
    auto needBool = [&](bool& out) {
      if (!node.is_boolean()) {
        error = where + ": '" + k + "' must be true or false";
        return false;
      }
      out = *node.value<bool>();
      return true;
    };
    // SDL rounds other sizes to one on some outputs: what is set is what is used.
    auto needPowerOfTwo = [&](int v) {
      // A power of two has a single bit set, which v - 1 clears: 2048 & 2047 is 0, but 3000 & 2999
      // is 2992. Zero would pass too, so the range check has to run first, as it does for
      // audio_buffer.
      if ((v & (v - 1)) == 0) return true;
      error = where + ": '" + k + "' must be a power of two";
      return false;
    };
    bool ok;
    // The chained assignment also records that the size was chosen. One of the two keys is enough
    // for that; the other side keeps the value it had.
    if (k == "window_width") ok = s.windowSizeSet = needInt(s.windowWidth, 200, 8192);
    else if (k == "window_height") ok = s.windowSizeSet = needInt(s.windowHeight, 200, 8192);
    else if (k == "renderer") ok = needString(s.renderer);
    else if (k == "vsync") ok = needBool(s.vsync);
    else if (k == "audio") ok = needBool(s.audio);
    else if (k == "audio_buffer") ok = needInt(s.audioBuffer, 256, 8192) && needPowerOfTwo(s.audioBuffer);
    else if (k == "frame_rate") ok = needInt(s.frameRate, 10, 240);
    else if (k == "time_server") ok = needString(s.timeServer);
    else if (k == "ad_unit_rewarded") ok = needString(s.adUnitRewarded);
    else if (k == "ad_unit_interstitial") ok = needString(s.adUnitInterstitial);
    else if (k == "ad_unit_banner") ok = needString(s.adUnitBanner);
    else if (k == "ad_fill_rate") ok = needNumber(s.adFillRate, 0, 1);
    else if (k == "ad_load_latency") ok = needNumber(s.adLoadLatency, 0, 60);
    else if (k == "rewarded_seconds") ok = needNumber(s.rewardedSeconds, 0, 60);
    else {
      // An unknown key fails the load, so a misspelt setting is not silently ignored. A new
      // setting needs a branch above.
      error = where + ": unknown setting '" + k + "'";
      ok = false;
    }
    if (!ok) return false;
  }
  // Checked after the loop on the final value, so it also covers a renderer that was in the
  // settings before the load. The entry's node is gone by then, hence no line and column in the
  // message.
  if (s.renderer != "software" && s.renderer != "accelerated" && s.renderer != "opengl" && s.renderer != "opengles2") {
    error = path + ": 'renderer' must be software, accelerated, opengl or opengles2";
    return false;
  }
  return true;
}

// The numbers and strings come from a default-constructed AppSettings, but vsync and audio are
// literals that have to follow the header by hand. A default of 1.0 is printed as 1, a TOML
// integer, which needNumber accepts.
std::string AppSettings::DefaultFileText() {
  AppSettings d;
  std::ostringstream t;
  t << "window_width = " << d.windowWidth << "\n"
    << "window_height = " << d.windowHeight << "\n"
    << "renderer = \"" << d.renderer << "\"\n"
    << "vsync = false\n"
    << "audio = true\n"
    << "audio_buffer = " << d.audioBuffer << "\n"
    << "frame_rate = " << d.frameRate << "\n"
    << "time_server = \"" << d.timeServer << "\"\n"
    << "ad_unit_rewarded = \"" << d.adUnitRewarded << "\"\n"
    << "ad_unit_interstitial = \"" << d.adUnitInterstitial << "\"\n"
    << "ad_unit_banner = \"" << d.adUnitBanner << "\"\n"
    << "ad_fill_rate = " << d.adFillRate << "\n"
    << "ad_load_latency = " << d.adLoadLatency << "\n"
    << "rewarded_seconds = " << d.rewardedSeconds << "\n";
  return t.str();
}

}  // namespace brisolia
