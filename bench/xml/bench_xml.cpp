// Parse and walk a 5,000-row message-list reply: CXmlDocument against pugixml and libxml2.
// Each walk reads every field of every row by name, as the message store does.

#include "bench/xml/message_reply.h"
#include "bench_report.h"
#include "net/xml/xml_document.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <pugixml.hpp>

#include <cstring>
#include <vector>

namespace {

// This is the number of rows in the generated reply and the items counted per iteration.
constexpr int Rows = 5000;

// Function-local statics build the reply once on first use and share it across all benchmarks, so
// generating it is never timed.
const QString &replyText()
{
    static const QString text = messageReply(Rows);
    return text;
}

const QByteArray &replyUtf8()
{
    // pugixml and libxml2 get a UTF-8 copy of the same reply, made once.
    static const QByteArray utf8 = replyText().toUtf8();
    return utf8;
}

const std::vector<QByteArray> &fieldNamesUtf8()
{
    // The field names are converted to UTF-8 once, so the walks do no conversion per row.
    static const std::vector<QByteArray> names = [] {
        std::vector<QByteArray> out;
        for (const QString &f : messageFields())
            out.push_back(f.toUtf8());
        return out;
    }();
    return names;
}

void setCounters(benchmark::State &state)
{
    // Items are iterations times Rows, so the reported rate is rows per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * Rows);
}

void CXmlDocument_ParseWalk(benchmark::State &state)
{
    const QString &text = replyText();
    const QStringList &fields = messageFields();
    // The table statistics come from the last iteration's document and are only read after the
    // loop.
    CXmlDocument::TableStats stats;
    for (auto _ : state) {
        CXmlDocument doc(text);
        qsizetype sum = 0;
        // Under REGION, each row is entered, RestartChildren is called before each field's
        // FindChild, and LeaveToParent is called before the next row is sought.
        if (doc.FindElement(u"REGION")) {
            while (doc.FindChild(u"row")) {
                doc.EnterChild();
                for (const QString &field : fields) {
                    doc.RestartChildren();
                    if (doc.FindChild(field))
                        sum += doc.ChildText().size();
                }
                doc.LeaveToParent();
            }
        }
        // The summed text lengths keep the walk from being optimised away.
        benchmark::DoNotOptimize(sum);
        stats = doc.tableStats();
    }
    setCounters(state);
    state.counters["elements"] = stats.elements;
    state.counters["entry_bytes"] = 32;
    state.counters["table_bytes_per_element"] = double(stats.bytes) / stats.elements;
    // The reply is UTF-16, two bytes per QString unit, so this compares the input bytes per
    // element with the table's bytes per element.
    state.counters["text_bytes_per_element"] = double(replyText().size() * 2) / stats.elements;
}

// pugixml on the UTF-8 bytes, values read in place: its own best case.
void Pugixml_ParseWalk(benchmark::State &state)
{
    const QByteArray &utf8 = replyUtf8();
    const auto &fields = fieldNamesUtf8();
    for (auto _ : state) {
        pugi::xml_document doc;
        // load_buffer parses a copy of the bytes; the sum uses strlen on child_value, so each
        // value is counted in UTF-8 bytes.
        doc.load_buffer(utf8.constData(), size_t(utf8.size()));
        size_t sum = 0;
        for (const pugi::xml_node row : doc.child("REGION").children("row"))
            for (const QByteArray &field : fields)
                sum += std::strlen(row.child(field.constData()).child_value());
        benchmark::DoNotOptimize(sum);
    }
    setCounters(state);
}

// pugixml as this program would use it: the reply is a QString and the values end up as QString.
void Pugixml_ParseWalk_QString(benchmark::State &state)
{
    const QString &text = replyText();
    const auto &fields = fieldNamesUtf8();
    for (auto _ : state) {
        pugi::xml_document doc;
        // The size is given in bytes, two per UTF-16 unit, with little-endian input declared;
        // pugixml converts it to UTF-8 internally.
        doc.load_buffer(text.utf16(), size_t(text.size()) * 2, pugi::parse_default, pugi::encoding_utf16_le);
        qsizetype sum = 0;
        for (const pugi::xml_node row : doc.child("REGION").children("row"))
            for (const QByteArray &field : fields)
                sum += QString::fromUtf8(row.child(field.constData()).child_value()).size();
        benchmark::DoNotOptimize(sum);
    }
    setCounters(state);
}

void Libxml2_ParseWalk(benchmark::State &state)
{
    const QByteArray &utf8 = replyUtf8();
    const auto &fields = fieldNamesUtf8();
    for (auto _ : state) {
        // XML_PARSE_NONET stops libxml2 from fetching anything over the network while parsing.
        xmlDocPtr doc = xmlReadMemory(utf8.constData(), int(utf8.size()), nullptr, "UTF-8", XML_PARSE_NONET);
        size_t sum = 0;
        for (xmlNodePtr row = xmlDocGetRootElement(doc)->children; row; row = row->next) {
            // The CRLF and indentation between rows are kept as text nodes, so only element nodes
            // named row are walked.
            if (row->type != XML_ELEMENT_NODE || !xmlStrEqual(row->name, BAD_CAST "row"))
                continue;
            for (const QByteArray &field : fields) {
                // Each field is found by scanning the row's children from the start, stopping at
                // the first match.
                for (xmlNodePtr c = row->children; c; c = c->next) {
                    if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST field.constData())) {
                        // xmlNodeGetContent returns a new copy, which must be freed with xmlFree
                        // each time.
                        xmlChar *value = xmlNodeGetContent(c);
                        sum += size_t(xmlStrlen(value));
                        xmlFree(value);
                        break;
                    }
                }
            }
        }
        // Freeing the document inside the loop counts teardown in each iteration, as pugixml's
        // destructor does at the end of its scope.
        xmlFreeDoc(doc);
        benchmark::DoNotOptimize(sum);
    }
    setCounters(state);
}

// Parsing alone, for where the time goes.
void CXmlDocument_ParseOnly(benchmark::State &state)
{
    for (auto _ : state) {
        CXmlDocument doc(replyText());
        // The WellFormed result is consumed so that the parse cannot be dropped.
        benchmark::DoNotOptimize(doc.WellFormed());
    }
    setCounters(state);
}

void Pugixml_ParseOnly(benchmark::State &state)
{
    const QByteArray &utf8 = replyUtf8();
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(utf8.constData(), size_t(utf8.size())).status);
    }
    setCounters(state);
}

void reportRows(const bench::RatioReporter& reporter)
{
    // Each row compares a CXmlDocument benchmark with another by name. The trailing slash stops
    // "Pugixml_ParseWalk/" from being a prefix of Pugixml_ParseWalk_QString's names.
    bench::ratio(reporter, "XML parse and walk / pugixml", "CXmlDocument_ParseWalk/", "Pugixml_ParseWalk/", 1.0);
    bench::ratio(reporter, "XML parse and walk / libxml2", "CXmlDocument_ParseWalk/", "Libxml2_ParseWalk/", 0.5);
    bench::ratio(reporter, "XML parse and walk / pugixml read into QString", "CXmlDocument_ParseWalk/",
                 "Pugixml_ParseWalk_QString/", 0);
    bench::ratio(reporter, "XML parse only / pugixml parse only", "CXmlDocument_ParseOnly/", "Pugixml_ParseOnly/", 0);
}

} // namespace

// Repeated, and compared by their medians: a shared build machine is noisy.
BENCHMARK(CXmlDocument_ParseOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(Pugixml_ParseOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(CXmlDocument_ParseWalk)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(Pugixml_ParseWalk)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(Pugixml_ParseWalk_QString)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(Libxml2_ParseWalk)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

int main(int argc, char** argv)
{
    return bench::runAndReport(argc, argv, reportRows);
}
