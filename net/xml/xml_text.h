#pragma once

// Entity decoding and escaping. Internal to the XML library.

#include <QString>

namespace xml {

// Decodes &lt; &amp; &gt; &apos; &quot; and numeric references (&#65; &#x41;, at most seven
// digits); any other "&" stays an ordinary character.
QString decodeEntities(const char16_t *text, int length);
void appendDecoded(QString &out, const char16_t *text, int length);

// Replaces "<", "&", ">" (and with quotes, also "'" and the double quote) by entities.
QString escape(const QString &value, bool quotes);

} // namespace xml
