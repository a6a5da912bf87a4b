#pragma once
// Version texts of four dot-separated numbers, and what a difference between two of them means.
#include <QString>
#include <array>

namespace selfupdate {

using VersionFields = std::array<long long, 4>;

// The leading decimal digits of each of the four fields (0 when there are none); the empty text
// reads as 0.0.0.0.
VersionFields splitVersion(const QString& version);

enum class UpdateKind { None, Minor, Major };

// Fields are compared pairwise, not by significance: a change in the first two fields is a major
// update, one only in the last two a minor update (1.0.5.0 against 1.1.0.0 is minor).
UpdateKind compareVersions(const QString& localVersion, const QString& serverVersion);

// Whether the text can name the package and its folder: it becomes part of a file name, so it may
// hold no path separator, drive colon or control character.
bool isUsableInFileName(const QString& version);

}  // namespace selfupdate
