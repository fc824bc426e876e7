#pragma once
#include <string>

namespace brisolia {

/// What the ads an ad service draws inside the game show: texts and sprites (asset paths).
/// The game supplies them; the service only lays them out.
struct AdArt {
  std::string name;        ///< the title over the logo
  std::string headline;    ///< the card's slogan
  std::string tagline;     ///< the line under the art
  std::string playText;    ///< the full-screen card's button
  std::string bannerText;  ///< the bottom strip's line
  std::string logoSprite;
  std::string panelSprite;  ///< the card behind everything (nine-sliced)
  std::string starSprite;
  std::string giftSprite;
  std::string closeSprite;
  std::string interstitialButtonSprite;  ///< nine-sliced
  std::string countdownSprite;           ///< the clock beside the rewarded card's countdown
  std::string bannerSprite;              ///< the strip (nine-sliced)
};

}  // namespace brisolia
