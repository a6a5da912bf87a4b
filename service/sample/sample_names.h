#pragma once
// Invented Chinese names, mobiles and file names for the sample garden.
#include "service/sample/sample_random.h"

namespace service {

QString sampleChildName(SampleRandom& random);
QString sampleAdultName(SampleRandom& random);
QString sampleMobile(SampleRandom& random);
// "小一班", "中三班", …: grade by index, then the number within the grade.
QString sampleClassName(int index, int classes);
// A stored file name: a GUID text in the client's spelling plus the extension.
QString sampleStoredName(SampleRandom& random, const QString& extension);

}  // namespace service
