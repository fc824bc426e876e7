/*
 * Fills a fresh AdArt with the wording and sprite paths for the game's own ads, touching no engine
 * state.
 */
#include "scene/Scenes.h"

namespace brisolia {

AdArt HouseAdArtwork() {
  AdArt art;
  art.name = "Brisolia";
  art.headline = "Sweet deals every hour!";
  art.tagline = "Blast candies, win gold: play Brisolia!";
  art.playText = "Play now!";
  art.bannerText = "Brisolia: sweet deals every hour!";
  // Sprite paths are only stored here, so a misspelt one passes through this function unnoticed.
  art.logoSprite = "Sprites/Logo/logo";
  art.panelSprite = "Sprites/UI/panel";
  art.starSprite = "Sprites/UI/star";
  art.giftSprite = "Sprites/UI/gift";
  art.closeSprite = "Sprites/UI/close";
  art.interstitialButtonSprite = "Sprites/UI/button_green";
  art.countdownSprite = "Sprites/UI/clock";
  art.bannerSprite = "Sprites/UI/button_pink";
  return art;
}

}  // namespace brisolia
