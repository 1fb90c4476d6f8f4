/*
 * Parses JSON text into a document and gives a syntax error back as a short message instead of an
 * exception. The library's event parser drives a handler that passes each value on to the
 * library's own document builder and keeps the text of an error.
 */
#include "author/script/json_reader.hpp"

namespace marvex::author {
namespace {

using Json = nlohmann::json;
using DomParser = nlohmann::detail::json_sax_dom_parser<Json>;

// Builds the document like the library's own parser, but keeps a syntax error as a value instead
// of throwing it.
class ErrorKeepingSax {
public:
    // The builder writes straight into `result`, which must outlive this object. The false turns
    // off the builder's own exceptions for errors.
    explicit ErrorKeepingSax(Json& result) : m_dom(result, false) {}

    bool null() { return m_dom.null(); }
    bool boolean(bool v) { return m_dom.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return m_dom.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return m_dom.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return m_dom.number_float(v, s); }
    bool string(Json::string_t& v) { return m_dom.string(v); }
    bool binary(Json::binary_t& v) { return m_dom.binary(v); }
    bool start_object(std::size_t n) { return m_dom.start_object(n); }
    bool key(Json::string_t& v) { return m_dom.key(v); }
    bool end_object() { return m_dom.end_object(); }
    bool start_array(std::size_t n) { return m_dom.start_array(n); }
    bool end_array() { return m_dom.end_array(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        // The library's text reads "[json.exception.parse_error.101] parse error at line L, column C: ...".
        const std::string text = error.what();
        const std::size_t at = text.find("at line ");
        // Skipping 3 characters drops "at ", so the message starts with "line L, column C". A text
        // without a position is kept whole.
        m_error = at == std::string::npos ? text : text.substr(at + 3);
        // Returning false ends the parse.
        return false;
    }

    const std::string& error() const { return m_error; }

private:
    DomParser m_dom;
    std::string m_error;
};

} // namespace

Result<nlohmann::json, std::string> parse_json(std::string_view text)
{
    Json result;
    ErrorKeepingSax sax(result);
    const bool ok = Json::sax_parse(text.begin(), text.end(), &sax);
    // The fixed text stands in when a parse fails without leaving a message.
    if (!ok || !sax.error().empty()) {
        return fail(sax.error().empty() ? std::string("invalid JSON") : sax.error());
    }
    return result;
}

} // namespace marvex::author
