#pragma once
// The plain answer a search must give: every stored message of the garden, read straight from
// config, kept when each word occurs (as LIKE matches: ASCII letters in either case) in its
// text, a sender or receiver name or an attachment's shown name; newest first.
#include "core/search/message_search.h"

#include <QList>

QList<qlonglong> ScanConfig(const QString& programDirectory, const search::SearchRequest& request);

// Every page of an indexed (or scanning) search, one after the other.
QList<qlonglong> AllPages(const QString& programDirectory, const search::SearchRequest& request,
                          search::Method method = search::Method::Indexed);
