/*
 * Turns each script line into a call on the engine and writes back one JSON answer. Run reads the
 * lines, Execute parses and carries out one, and Click finds a button by its path. Positions in
 * commands and answers use the default window's frame and are scaled to and from the actual
 * window. Failures travel as an object with an "error" key, which is what Run counts.
 */
#include "app/ScriptRunner.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>
#include <vector>

#include "app/ScriptCommand.h"
#include "platform/AppEvents.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/TouchInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace brisolia {

namespace {

nlohmann::json Error(const std::string& text) { return {{"error", text}}; }
nlohmann::json Ok() { return {{"ok", true}}; }

}  // namespace

// Matches a full path or its tail from a '/' on: "Play" finds "Menu/Play" but not "Menu/AutoPlay".
// The size test must come before the index, which would wrap below zero for a shorter path. A full
// path gets no preference: if it is also another button's tail, the answer is "ambiguous" with
// every match listed.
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
  // Only what a player could tap: a button off screen or under a window stays untouched.
  if (!engine_.ui().TapPoint(matches.front()))
    return Error("button '" + matches.front().path + "' is off screen or covered");
  // The button is invoked directly; the tap point above only decides whether that is allowed.
  matches.front().button->Invoke();
  return Ok();
}

nlohmann::json ScriptRunner::Execute(const std::string& line, bool& quit) {
  std::string error;
  const auto command = ScriptCommand::Parse(line, error);
  if (!command) return Error(error);
  const ScriptCommand& c = *command;
  switch (c.kind) {
    case ScriptCommand::Kind::Advance: engine_.Advance(c.seconds); return Ok();
    case ScriptCommand::Kind::Tap:
    case ScriptCommand::Kind::TapCell: {
      Vec2 pixel{static_cast<float>(c.x), static_cast<float>(c.y)};
      if (c.kind == ScriptCommand::Kind::TapCell) {
        // Without a hook the answer is the same as for a cell the hook does not know. A found
        // pixel is already in the actual window and must not be scaled again.
        auto p = hooks_.cellToPixel ? hooks_.cellToPixel(c.x, c.y) : std::nullopt;
        if (!p) return Error("no board cell " + std::to_string(c.x) + " " + std::to_string(c.y));
        pixel = *p;
      } else {
        // Window pixels of the default window, mapped onto the actual window.
        const Vec2 screen = engine_.screenSize();
        // In a window of 1080 x 1920, `tap 270 480` lands on 270 * 1080 / 540 = 540 and 480 * 1920
        // / 960 = 960.
        pixel = {pixel.x * screen.x / ScriptCommand::kWindowWidth, pixel.y * screen.y / ScriptCommand::kWindowHeight};
      }
      engine_.input().DeliverTap(pixel);
      return Ok();
    }
    case ScriptCommand::Kind::Click: return Click(c.name);
    case ScriptCommand::Kind::Seed: engine_.random().InitState(c.seed); return Ok();
    case ScriptCommand::Kind::State: {
      // The hook's fields go in first, so time, scene, buttons and cells replace any of the same
      // name.
      nlohmann::json s = hooks_.state ? hooks_.state() : nlohmann::json::object();
      s["time"] = engine_.time();
      s["scene"] = engine_.sceneName();
      nlohmann::json buttons = nlohmann::json::array();
      const Vec2 screen = engine_.screenSize();
      // The inverse of the scaling for `tap`: at 1080 pixels wide kx is 0.5, so a button at x 540
      // is reported at 270 and a script can tap what it reads here.
      const float kx = ScriptCommand::kWindowWidth / screen.x, ky = ScriptCommand::kWindowHeight / screen.y;
      for (auto& b : engine_.ui().Buttons())
        buttons.push_back({{"name", b.path},
                           {"rect",
                            {std::lround(b.pixels.x * kx), std::lround(b.pixels.y * ky), std::lround(b.pixels.w * kx),
                             std::lround(b.pixels.h * ky)}}});
      s["buttons"] = buttons;
      // Where the board's cells are, in the same frame: cell (0, 0) and the step to (1, 1).
      if (hooks_.cellToPixel)
        if (auto a = hooks_.cellToPixel(0, 0), b = hooks_.cellToPixel(1, 1); a && b)
          s["cells"] = {{"origin", {a->x * kx, a->y * ky}}, {"step", {(b->x - a->x) * kx, (b->y - a->y) * ky}}};
      return s;
    }
    case ScriptCommand::Kind::Back: engine_.Context<AppEvents>().Deliver(AppEvent::Back); return Ok();
    case ScriptCommand::Kind::Quit: quit = true; return Ok();
  }
  return Error("unknown command");
}

int ScriptRunner::Run(std::istream& in, std::ostream& out) {
  int failures = 0;
  bool quit = false;
  for (std::string line; !quit && std::getline(in, line);) {
    // Without this, an empty line with a CRLF ending would not count as blank below and would be
    // answered with an error.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
    nlohmann::json answer;
    // An exception from a command becomes its answer, so the script goes on with the next line.
    try {
      answer = Execute(line, quit);
    } catch (const std::exception& e) {
      answer = Error(std::string("command failed: ") + e.what());
    }
    // A state hook must not use "error" as a field name: the answer would count as a failure.
    if (answer.contains("error")) ++failures;
    // The echoed command may hold bytes that are not UTF-8; with the default handler dump would
    // throw here, outside the try.
    out << answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;  // flushed at once
    if (engine_.Context<AppEvents>().quitRequested()) quit = true;  // the game's own Quit button
  }
  return failures;
}

}  // namespace brisolia
