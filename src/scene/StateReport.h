#pragma once
#include <nlohmann/json_fwd.hpp>

namespace brisolia {

class Engine;

/// The game's part of the script interface's `state` answer.
nlohmann::json ReportState(Engine& engine);

}  // namespace brisolia
