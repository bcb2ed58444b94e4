#pragma once
// The leaderboard's data asset. It carries nothing yet: the leagues live on the table itself and
// the rank and league in the stored player data.

namespace Protokit::TavloFakeLeaderboard::UI {

class LeaderboardData {};

}  // namespace Protokit::TavloFakeLeaderboard::UI
