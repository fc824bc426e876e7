#include "app/ScriptRunner.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <iostream>
#include <sstream>
#include <vector>

#include "platform/AppEvents.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/TouchInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace brisolia {

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream s(line);
  std::vector<std::string> words;
  for (std::string w; s >> w;) words.push_back(w);
  return words;
}

bool ToDouble(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

bool ToInt(const std::string& s, long long& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

nlohmann::json Error(const std::string& text) { return {{"error", text}}; }
nlohmann::json Ok() { return {{"ok", true}}; }

}  // namespace

nlohmann::json ScriptRunner::Click(const std::string& name) {
  std::vector<UiButtonInfo> matches;
  for (auto& b : engine_.ui().Buttons()) {
    const auto& p = b.path;
    if (p == name || (p.size() > name.size() && p.ends_with(name) && p[p.size() - name.size() - 1] == '/'))
      matches.push_back(b);
  }
  if (matches.empty()) return Error("no active, interactable button '" + name + "'");
  if (matches.size() > 1) {
    std::string list;
    for (auto& m : matches) list += (list.empty() ? "" : ", ") + m.path;
    return Error("ambiguous button '" + name + "': " + list);
  }
  matches.front().button->Invoke();
  return Ok();
}

nlohmann::json ScriptRunner::Execute(const std::string& line, bool& quit) {
  auto w = Words(line);
  if (w.empty()) return Error("empty command");
  const auto& cmd = w[0];
  if (cmd == "advance") {
    double s;
    if (w.size() != 2 || !ToDouble(w[1], s) || s < 0 || s > 86400) return Error("usage: advance SECONDS (0 to 86400)");
    engine_.Advance(s);
    return Ok();
  }
  if (cmd == "tap" || cmd == "tap-cell") {
    long long x, y;
    if (w.size() != 3 || !ToInt(w[1], x) || !ToInt(w[2], y)) return Error("usage: " + cmd + " X Y (integers)");
    Vec2 pixel{static_cast<float>(x), static_cast<float>(y)};
    if (cmd == "tap-cell") {
      auto p = hooks_.cellToPixel ? hooks_.cellToPixel(static_cast<int>(x), static_cast<int>(y)) : std::nullopt;
      if (!p) return Error("no board cell " + w[1] + " " + w[2]);
      pixel = *p;
    }
    // Window pixels of the default 540 x 960 window, mapped onto the actual window.
    Vec2 screen = engine_.screenSize();
    if (cmd == "tap") pixel = {pixel.x * screen.x / 540.f, pixel.y * screen.y / 960.f};
    engine_.input().DeliverTap(pixel);
    return Ok();
  }
  if (cmd == "click") {
    if (w.size() != 2) return Error("usage: click NAME");
    return Click(w[1]);
  }
  if (cmd == "seed") {
    long long n;
    if (w.size() != 2 || !ToInt(w[1], n)) return Error("usage: seed N");
    engine_.random().InitState(static_cast<int>(n));
    return Ok();
  }
  if (cmd == "state") {
    nlohmann::json s = hooks_.state ? hooks_.state() : nlohmann::json::object();
    s["time"] = engine_.time();
    s["scene"] = engine_.sceneName();
    nlohmann::json buttons = nlohmann::json::array();
    Vec2 screen = engine_.screenSize();
    float kx = 540.f / screen.x, ky = 960.f / screen.y;
    for (auto& b : engine_.ui().Buttons())
      buttons.push_back({{"name", b.path},
                         {"rect", {std::lround(b.pixels.x * kx), std::lround(b.pixels.y * ky),
                                   std::lround(b.pixels.w * kx), std::lround(b.pixels.h * ky)}}});
    s["buttons"] = buttons;
    // Where the board's cells are, in the same 540 x 960 frame: cell (0, 0) and the step to (1, 1).
    if (hooks_.cellToPixel)
      if (auto a = hooks_.cellToPixel(0, 0), b = hooks_.cellToPixel(1, 1); a && b)
        s["cells"] = {{"origin", {a->x * kx, a->y * ky}}, {"step", {(b->x - a->x) * kx, (b->y - a->y) * ky}}};
    return s;
  }
  if (cmd == "back") {
    if (w.size() != 1) return Error("usage: back");
    engine_.Context<AppEvents>().Deliver(AppEvent::Back);
    return Ok();
  }
  if (cmd == "quit") {
    quit = true;
    return Ok();
  }
  return Error("unknown command '" + cmd + "' (advance, tap, tap-cell, click, back, seed, state, quit)");
}

int ScriptRunner::Run(std::istream& in, std::ostream& out) {
  int failures = 0;
  bool quit = false;
  for (std::string line; !quit && std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
    nlohmann::json answer;
    try {
      answer = Execute(line, quit);
    } catch (const std::exception& e) {
      answer = Error(std::string("command failed: ") + e.what());
    }
    if (answer.contains("error")) ++failures;
    out << answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;  // flushed at once
    if (engine_.Context<AppEvents>().quitRequested()) quit = true;  // the game's own Quit button
  }
  return failures;
}

}  // namespace brisolia
