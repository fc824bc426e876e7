#pragma once
#include <optional>
#include <string>

#include "platform/AdArt.h"
#include "platform/Vec.h"

namespace brisolia {

class Engine;

/// What the authored scenes take from the settings.
struct SceneSettings {
  std::string timeServer = "http://127.0.0.1:8765/";
  std::string adUnitRewarded = "house-rewarded";
  std::string adUnitInterstitial = "house-interstitial";
  std::string adUnitBanner = "house-banner";
};

/// Registers the "Loading" and "Main" scenes with the engine.
void RegisterScenes(Engine& engine, const SceneSettings& settings);
/// What the house ads show: the game's name, slogans and art.
AdArt HouseAdArtwork();
/// Handles a notification that opened the game again while it runs (a later start handed it over).
void DeliverLaunch(Engine& engine);
/// Centre of a board cell in window pixels, when the cell is on the board.
std::optional<Vec2> CellToPixel(Engine& engine, int x, int y);

}  // namespace brisolia
