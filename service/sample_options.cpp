/*
 * Registers the sample garden's command-line options and reads them back into a SampleSize. One
 * table, kSizeOptions, drives both steps: each row gives an option's name, help text, the
 * SampleSize member it fills and its allowed range, so registration and validation always agree.
 * addSampleOptions must run on the parser before it parses, and sampleSizeFrom then reads the
 * parsed values.
 */
#include "service/sample_options.h"

namespace service {
namespace {

struct SizeOption {
    const char* name;
    const char* help;
    // Pointer to the int member of SampleSize this option sets. It is used both to read the
    // option's default and to store the parsed value.
    int SampleSize::*field;
    int minimum;
    int maximum;
};

const SizeOption kSizeOptions[] = {
    {"sample-classes", "Classes of the sample garden.", &SampleSize::classes, 1, 500},
    {"sample-children", "Children per class.", &SampleSize::childrenPerClass, 0, 200},
    {"sample-teachers", "Teachers per class.", &SampleSize::teachersPerClass, 0, 20},
    {"sample-messages", "Messages of the last months.", &SampleSize::messages, 0, 10000000},
};

}  // namespace

void addSampleOptions(QCommandLineParser& options)
{
    options.addOption({QStringLiteral("sample"),
                       QStringLiteral("Fill an empty data folder with the sample garden (principal qinghe).")});
    // A default-built SampleSize supplies each option's default text, so a run without the option
    // gets the struct's own default.
    const SampleSize defaults;
    for (const SizeOption& option : kSizeOptions)
        options.addOption({QString::fromLatin1(option.name), QString::fromLatin1(option.help), QStringLiteral("n"),
                           QString::number(defaults.*option.field)});
    options.addOption({QStringLiteral("sample-seed"), QStringLiteral("Seed of the sample garden."),
                       QStringLiteral("n"), QString::number(defaults.seed)});
}

std::optional<SampleSize> sampleSizeFrom(const QCommandLineParser& options, QString* error)
{
    SampleSize size;
    for (const SizeOption& option : kSizeOptions) {
        bool ok = false;
        const int value = options.value(QString::fromLatin1(option.name)).toInt(&ok);
        // Non-numeric text fails toInt, and a number outside the row's range fails the bounds
        // check. For example, both --sample-classes=abc and --sample-classes=0 (below the minimum
        // of 1) end here. The first bad option stops the loop; error is written without a null
        // check, so callers must pass one.
        if (!ok || value < option.minimum || value > option.maximum) {
            *error = QStringLiteral("invalid --%1 (%2 to %3)").arg(QString::fromLatin1(option.name)).arg(option.minimum).arg(option.maximum);
            return std::nullopt;
        }
        size.*option.field = value;
    }
    bool ok = false;
    // The seed has no range, so any text that toULongLong accepts, including 0, is taken.
    size.seed = options.value(QStringLiteral("sample-seed")).toULongLong(&ok);
    if (!ok) {
        *error = QStringLiteral("invalid --sample-seed");
        return std::nullopt;
    }
    return size;
}

}  // namespace service
