#pragma once
// Generated messages for the search tests: Chinese, Latin and mixed texts, names and attachment
// names, with quotes, "%", "_" and FTS5 syntax among them; some received by the principal,
// some sent, some neither, some of another garden.
#include "messaging_fixture.h"

constexpr int kGarden = 7;
constexpr int kOtherGarden = 8;
constexpr int kPrincipal = 1;

// count messages from firstId on, one every 7 minutes going back from 2024-06-01.
QList<ReplyRow> GeneratedMessages(int count, int firstId = 5000);
