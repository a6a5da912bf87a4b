#pragma once

// Name comparison for navigation and attributes. Internal to the XML library.

#include "net/xml/xml_document.h"
#include "net/xml/xml_tokenizer.h"

#include <QVarLengthArray>

#include <algorithm>
#include <type_traits>

// A name given by the caller, seen as UTF-16 without allocating for short ASCII names.
struct CXmlDocument::NameMatcher {
    explicit NameMatcher(QAnyStringView name)
    {
        name.visit([this](auto s) {
            using View = decltype(s);
            if constexpr (std::is_same_v<View, QStringView>) {
                m_name = s;
            } else {
                const auto *bytes = reinterpret_cast<const unsigned char *>(s.data());
                bool ascii = true;
                for (qsizetype i = 0; i < s.size() && ascii; ++i)
                    ascii = bytes[i] < 0x80 || std::is_same_v<View, QLatin1String>;
                if (ascii) {
                    m_buffer.resize(s.size());
                    for (qsizetype i = 0; i < s.size(); ++i)
                        m_buffer[i] = char16_t(bytes[i]);
                    m_name = QStringView(m_buffer.constData(), m_buffer.size());
                } else {
                    m_owned = s.toString();
                    m_name = m_owned;
                }
            }
        });
    }

    NameMatcher(const NameMatcher &) = delete;
    NameMatcher &operator=(const NameMatcher &) = delete;

    bool any() const { return m_name.isEmpty(); }

    // The tag name at d[at]: it runs to a name-end character, so a name holding one never matches.
    bool matches(const char16_t *d, int length, int at) const
    {
        const int n = int(m_name.size());
        if (at + n > length || !xml::sameUnits(d + at, m_name.utf16(), n))
            return false;
        if (at + n < length && !xml::isNameEnd(d[at + n]))
            return false;
        return std::none_of(m_name.begin(), m_name.end(), [](QChar c) { return xml::isNameEnd(c.unicode()); });
    }

    bool matchesExactly(const char16_t *s, int n) const
    {
        return n == m_name.size() && xml::sameUnits(s, m_name.utf16(), n);
    }

private:
    QVarLengthArray<char16_t, 64> m_buffer;
    QString m_owned;
    QStringView m_name;
};
