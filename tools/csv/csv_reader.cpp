#include "tools/csv/csv_reader.h"

namespace rink {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {
        if (text_.starts_with(kByteOrderMark)) {
            at_ = kByteOrderMark.size();
        }
    }

    CsvDocument read() {
        CsvDocument doc;
        doc.separator = separatorOfHeader(doc.error);
        separator_ = doc.separator;
        while (at_ < text_.size() && !doc.error) {
            CsvRecord record;
            record.line = line_;
            if (!readRecord(record, doc.error)) {
                break;
            }
            const bool blank =
                record.fields.size() == 1 && record.fields[0].text.empty() && !lastFieldQuoted_;
            if (!blank) {
                doc.records.push_back(std::move(record));
            }
        }
        return doc;
    }

private:
    // One record up to and including its line end (or the end of the text).
    bool readRecord(CsvRecord& record, std::optional<CsvSyntaxError>& error) {
        for (;;) {
            CsvField field;
            field.line = line_;
            const int column = static_cast<int>(record.fields.size()) + 1;
            if (!readField(field, column, error)) {
                return false;
            }
            record.fields.push_back(std::move(field));
            if (at_ >= text_.size()) {
                return true;
            }
            if (text_[at_] == separator_) {
                ++at_;
                continue;
            }
            skipLineEnd();
            return true;
        }
    }

    bool readField(CsvField& field, int column, std::optional<CsvSyntaxError>& error) {
        lastFieldQuoted_ = at_ < text_.size() && text_[at_] == '"';
        if (lastFieldQuoted_) {
            return readQuoted(field, column, error);
        }
        while (at_ < text_.size() && text_[at_] != separator_ && !atLineEnd()) {
            if (text_[at_] == '"') {
                error = CsvSyntaxError{line_, column, "a quote inside a field that is not quoted"};
                return false;
            }
            field.text += text_[at_++];
        }
        return true;
    }

    bool readQuoted(CsvField& field, int column, std::optional<CsvSyntaxError>& error) {
        const int startLine = line_;
        ++at_;  // the opening quote
        for (;;) {
            if (at_ >= text_.size()) {
                error = CsvSyntaxError{startLine, column, "a quoted field that is never closed"};
                return false;
            }
            const char c = text_[at_++];
            if (c == '"') {
                if (at_ < text_.size() && text_[at_] == '"') {
                    field.text += '"';
                    ++at_;
                    continue;
                }
                break;
            }
            if (c == '\n') {
                ++line_;
            }
            field.text += c;
        }
        if (at_ < text_.size() && text_[at_] != separator_ && !atLineEnd()) {
            error = CsvSyntaxError{line_, column, "text after the closing quote of a field"};
            return false;
        }
        return true;
    }

    // Commas, or semicolons where a spreadsheet's locale writes them; the
    // header line, made of plain column names, shows which.
    char separatorOfHeader(std::optional<CsvSyntaxError>& error) const {
        const std::string_view rest = text_.substr(at_);
        const std::string_view header = rest.substr(0, rest.find('\n'));
        if (header.find(',') != std::string_view::npos ||
            header.find(';') == std::string_view::npos) {
            if (header.find(',') == std::string_view::npos &&
                header.find('\t') != std::string_view::npos) {
                error = CsvSyntaxError{1, 0,
                                       "the header line has tabs between its columns, not commas "
                                       "or semicolons: save the file as CSV"};
            }
            return ',';
        }
        return ';';
    }

    bool atLineEnd() const {
        return text_[at_] == '\n' ||
               (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n');
    }

    void skipLineEnd() {
        at_ += text_[at_] == '\r' ? 2 : 1;
        ++line_;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
    bool lastFieldQuoted_ = false;
    char separator_ = ',';
};

}  // namespace

CsvDocument readCsv(std::string_view text) {
    return Reader(text).read();
}

}  // namespace rink
