#pragma once
// The command-line options of the sample garden.
#include "service/sample/sample_garden.h"

#include <QCommandLineParser>
#include <optional>

namespace service {

void addSampleOptions(QCommandLineParser& options);
// nullopt with error set for a size that is not a positive number (messages may be 0).
std::optional<SampleSize> sampleSizeFrom(const QCommandLineParser& options, QString* error);

}  // namespace service
