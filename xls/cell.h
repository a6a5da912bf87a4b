#pragma once
// One cell of a sheet: a value and the XF that formats it.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace biff {

struct FormulaValue {
    std::vector<uint8_t> tokens; // parsed formula tokens
    double cachedResult = 0;
    bool operator==(const FormulaValue&) const = default;
};

class Cell {
public:
    static constexpr uint16_t kDefaultXF = 0x0F;
    enum class Kind { None, Integer, Double, NarrowText, WideText, Formula };

    void setWideText(std::u16string text) { value_ = std::move(text); }
    // 8-bit characters, read as Latin-1
    void setNarrowText(std::string text) { value_ = std::move(text); }
    void setInteger(int32_t v) { value_ = v; }
    void setDouble(double v) { value_ = v; }
    void setFormula(FormulaValue formula) { value_ = std::move(formula); }
    void clear() { value_ = std::monostate{}; }
    void setXFIndex(uint16_t xf)
    {
        xf_ = xf;
        xfSet_ = true;
    }

    Kind kind() const { return Kind(value_.index()); }
    uint16_t xfIndex() const { return xf_; }
    // a cell without a value is written only when it was given a format
    bool isWritten() const { return kind() != Kind::None || xfSet_; }
    int32_t integer() const { return std::get<int32_t>(value_); }
    double number() const { return std::get<double>(value_); }
    const std::string& narrowText() const { return std::get<std::string>(value_); }
    const std::u16string& wideText() const { return std::get<std::u16string>(value_); }
    const FormulaValue& formula() const { return std::get<FormulaValue>(value_); }
    // the text as the shared string table keys it
    std::u16string text() const;

private:
    std::variant<std::monostate, int32_t, double, std::string, std::u16string, FormulaValue> value_;
    uint16_t xf_ = kDefaultXF;
    bool xfSet_ = false;
};

} // namespace biff
