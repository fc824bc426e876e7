#pragma once
#include <string>

#include "platform/Ref.h"
#include "platform/Template.h"
#include "platform/Vec.h"
#include "scene/Widgets.h"

namespace brisolia {

class Engine;

class Button;
class GameOver;
class Image;
class Label;
class Modal;
class OutOfMoves;
class Pause;
class RectTransform;
class ResetLevels;
class Settings;

/// The windows of the main scene, each closed and resting on a Modal.
struct Windows {
  Ref<GameOver> gameOver;
  Ref<OutOfMoves> outOfMoves;
  Ref<Pause> pause;
  Ref<ResetLevels> resetLevels;
  Ref<Settings> settings;
  Ref<Modal> pauseModal;
  Ref<Modal> resetModal;
  Ref<Modal> settingsModal;
  Ref<Modal> quitModal;
};

/// Builds the level end, out-of-moves, pause, reset and settings windows on `canvas`.
Windows BuildWindows(Engine& engine, GameObject& canvas, const std::string& rewardedAdUnitId);

}  // namespace brisolia
