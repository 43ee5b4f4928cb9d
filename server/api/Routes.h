#pragma once
// The handlers of every route, one file per group: the game's two requests
// (GameRoutes), players (PlayerRoutes), stages and plays (StageRoutes), the
// daily challenge (DailyRoutes), health and metrics (OpsRoutes). Each finishes
// its exchange exactly once, at once or after a proof.

#include "api/Exchange.h"

namespace stageserver {

using Handler = void (*)(Services&, const ExchangePtr&);

void getAdditionCount(Services&, const ExchangePtr&);
void getAddition(Services&, const ExchangePtr&);

void postPlayer(Services&, const ExchangePtr&);
void getMe(Services&, const ExchangePtr&);
void patchMe(Services&, const ExchangePtr&);
void getMyStages(Services&, const ExchangePtr&);

void postStage(Services&, const ExchangePtr&);
void getStage(Services&, const ExchangePtr&);
void getStageDocument(Services&, const ExchangePtr&);
void getStages(Services&, const ExchangePtr&);
void deleteStage(Services&, const ExchangePtr&);
void postPlay(Services&, const ExchangePtr&);

void getDaily(Services&, const ExchangePtr&);
void postDailyRun(Services&, const ExchangePtr&);
void getDailyRanking(Services&, const ExchangePtr&);

void getHealth(Services&, const ExchangePtr&);
void getMetrics(Services&, const ExchangePtr&);

/// Plays `drop` on `document` through the proof queue and calls `then` with
/// the verdict on a proof worker (inside the exchange's guard); answers 503
/// with Retry-After itself when the queue is full or stopping.
void playProof(Services& services, const ExchangePtr& exchange, std::string document, ProofDrop drop,
               std::function<void(const Verdict&)> then);

}  // namespace stageserver
