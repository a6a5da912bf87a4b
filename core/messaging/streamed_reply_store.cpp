#include "core/messaging/streamed_reply_store.h"

#include "core/messaging/reply_writer.h"
#include "core/messaging/row_store_thread.h"
#include "net/xml/xml_document.h"
#include "net/xml/xml_text.h"
#include "net/xml/xml_tokenizer.h"

#include <optional>
#include <vector>

namespace messaging {

namespace {

const char16_t* chars(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.constData());
}

// A token cut off by the end of what has arrived; the rest of it comes with the next piece.
bool cutShort(xml::TokenError error)
{
    switch (error) {
    case xml::TokenError::UnterminatedElement:
    case xml::TokenError::UnterminatedEndTag:
    case xml::TokenError::UnterminatedCData:
    case xml::TokenError::UnterminatedInstruction:
    case xml::TokenError::UnterminatedComment:
    case xml::TokenError::UnterminatedDoctype:
    case xml::TokenError::UnterminatedTag:
        return true;
    default:
        return false;
    }
}

// A child element of a row, as written between its tags.
struct Field {
    QString name;
    QString raw;
    bool hasElements = false;
};

// The field's text as the parsed document gives it.
QString fieldText(const Field& field)
{
    if (field.hasElements || field.raw.isEmpty())
        return {};
    if (!field.raw.contains(u'<'))
        return xml::decodeEntities(chars(field.raw), int(field.raw.size()));
    // comments or CDATA among the text: rare, so the document reads it
    CXmlDocument wrapped(QStringLiteral("<a>") + field.raw + QStringLiteral("</a>"));
    return wrapped.FindElement() ? wrapped.ElementText() : QString();
}

// Looks fields up as the parsed document's child search does: on from the last one found, and
// from the start again when that finds nothing.
class FieldCursor {
public:
    FieldCursor(const std::vector<Field>& fields, size_t count) : fields_(fields), count_(count) {}

    QString operator()(QStringView name)
    {
        if (const Field* field = findFrom(next_, name))
            return fieldText(*field);
        next_ = 0;
        const Field* field = findFrom(0, name);
        return field ? fieldText(*field) : QString();
    }

private:
    const Field* findFrom(size_t from, QStringView name)
    {
        for (size_t i = from; i < count_; ++i) {
            if (fields_[i].name == name) {
                next_ = i + 1;
                return &fields_[i];
            }
        }
        return nullptr;
    }

    const std::vector<Field>& fields_;
    size_t count_;
    size_t next_ = 0;
};

}  // namespace

struct StreamedReplyStore::State {
    // the document
    QString pending;  // from the first token not read yet
    QString names;    // the open elements' names, one after another
    std::vector<qsizetype> nameEnds;
    bool rootSeen = false;
    bool regionRoot = false;
    bool illFormed = false;
    bool inRow = false;
    bool inField = false;
    std::vector<Field> fields;  // kept from row to row, so their buffers are reused
    size_t fieldCount = 0;
    qsizetype rowChars = 0;

    RowStoreThread rows;

    State(const QString& programDirectory, int gardenId) : rows(programDirectory, gardenId) {}

    void read(QStringView text, bool final);
    void token(const char16_t* d, const xml::Token& t);
    void rowEnds();

    QStringView openName() const
    {
        const qsizetype from = nameEnds.size() > 1 ? nameEnds[nameEnds.size() - 2] : 0;
        return QStringView(names).sliced(from, nameEnds.back() - from);
    }
    void push(QStringView name)
    {
        names.append(name);
        nameEnds.push_back(names.size());
    }
    void pop()
    {
        nameEnds.pop_back();
        names.truncate(nameEnds.empty() ? 0 : nameEnds.back());
    }
    void appendToField(QStringView raw)
    {
        fields[fieldCount - 1].raw.append(raw);
        rowChars += raw.size();
    }
};

void StreamedReplyStore::State::read(QStringView text, bool final)
{
    if (illFormed)
        return;
    pending.append(text);
    const char16_t* d = chars(pending);
    const int end = int(pending.size());
    int pos = 0;
    xml::Token t;
    while (!illFormed) {
        xml::nextToken(d, end, pos, t);
        if (t.kind == xml::EndOfText || (t.kind == CXmlDocument::NodeError && !final && cutShort(t.error)))
            break;
        token(d, t);
        pos += t.length;
    }
    if (illFormed)
        pending.clear();  // the rest only has to arrive, not to be read
    else
        pending.remove(0, pos);
}

void StreamedReplyStore::State::token(const char16_t* d, const xml::Token& t)
{
    const QStringView raw(d + t.start, t.length);
    const QStringView name(d + t.nameStart, t.nameLength);
    const size_t depth = nameEnds.size();
    switch (t.kind) {
    case CXmlDocument::NodeError:
        illFormed = true;
        return;
    case CXmlDocument::NodeElement:
        if (depth == 0) {
            if (rootSeen) {
                illFormed = true;  // a second root
                return;
            }
            rootSeen = true;
            regionRoot = name == u"REGION";
        }
        if (inField) {
            appendToField(raw);
            fields[fieldCount - 1].hasElements |= depth == 3;
        } else if (inRow && depth == 2) {
            if (fieldCount == fields.size())
                fields.emplace_back();
            Field& field = fields[fieldCount++];
            field.name.resize(0);
            field.name.append(name);
            field.raw.resize(0);
            field.hasElements = false;
            inField = !t.empty;
        } else if (depth == 1 && regionRoot && name == u"row") {
            fieldCount = 0;
            rowChars = 0;
            if (t.empty)
                rowEnds();
            else
                inRow = true;
        }
        if (!t.empty)
            push(name);
        return;
    case CXmlDocument::NodeEndTag:
        if (nameEnds.empty() || openName() != name) {
            illFormed = true;
            return;
        }
        pop();
        if (inField) {
            if (depth - 1 == 2)
                inField = false;
            else
                appendToField(raw);
        } else if (inRow && depth - 1 == 1) {
            inRow = false;
            rowEnds();
        }
        return;
    default:
        if (inField)
            appendToField(raw);
    }
}

void StreamedReplyStore::State::rowEnds()
{
    rows.add(readRow(FieldCursor(fields, fieldCount)));
    fieldCount = 0;
    rowChars = 0;
}

StreamedReplyStore::StreamedReplyStore(const QString& programDirectory, int gardenId)
    : programDirectory_(programDirectory), gardenId_(gardenId)
{
    abandon();
}

StreamedReplyStore::~StreamedReplyStore() = default;

bool StreamedReplyStore::text(QStringView decoded, QStringView)
{
    state_->read(decoded, false);
    return true;
}

bool StreamedReplyStore::restart()
{
    // what was read as text is markup after all: read the document again from here
    abandon();
    return true;
}

qsizetype StreamedReplyStore::held() const
{
    return state_->pending.size() + state_->rowChars + state_->rows.held();
}

StoreResult StreamedReplyStore::finish()
{
    State& s = *state_;
    s.read({}, true);
    if (!s.rootSeen || !s.nameEnds.empty())
        s.illFormed = true;
    // an ill-formed document stores nothing of it
    const StoreResult result = s.rows.finish(!s.illFormed);
    abandon();
    return result;
}

void StreamedReplyStore::abandon()
{
    state_.reset();  // its rows are dropped before the next ones are written
    state_ = std::make_unique<State>(programDirectory_, gardenId_);
}

}  // namespace messaging
