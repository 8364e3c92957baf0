// The report page through libxslt: both documents read without network access, the
// transformation run under security settings that forbid writing files, making folders
// and any network use, the processor's messages collected for the caller.
#include "dialogs/data/ReportPage.h"

#include <libxml/parser.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>

namespace {

// Appends instead of assigning, since the libraries may hand over one message in several
// printf-style pieces. The buffer cuts a single piece after 1023 bytes.
void CollectMessage(void* context, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    *static_cast<std::string*>(context) += text;
}

// The processor's messages go to `messages` while this lives.
class CollectedMessages {
public:
    explicit CollectedMessages(std::string& messages) {
        // libxml2 and libxslt each keep their own handler, so both must be pointed at the string.
        xmlSetGenericErrorFunc(&messages, CollectMessage);
        xsltSetGenericErrorFunc(&messages, CollectMessage);
    }
    ~CollectedMessages() {
        // Null puts the default handlers back; otherwise they would keep a pointer to a string
        // that is gone.
        xmlSetGenericErrorFunc(nullptr, nullptr);
        xsltSetGenericErrorFunc(nullptr, nullptr);
    }
    CollectedMessages(const CollectedMessages&) = delete;
    CollectedMessages& operator=(const CollectedMessages&) = delete;
};

// Trailing line breaks and blanks go, so "无法读取报告" with the message "x\n" gives "无法读取报告：x".
std::string Reason(const std::string& what, const std::string& messages) {
    std::string reason = what;
    if (!messages.empty()) reason += "：" + messages;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    return reason;
}

}  // namespace

// `html` is emptied first, so a failure leaves no earlier page in it. `error` is set on failure
// only; warnings of a successful run are dropped.
bool TransformReport(const std::string& xml, const std::string& sheetPath, std::string& html, std::string& error) {
    html.clear();
    std::string messages;
    // Declared after `messages`, so it is destroyed first on every return.
    CollectedMessages collect(messages);

    xmlDocPtr sheetDoc = xmlReadFile(sheetPath.c_str(), nullptr, XML_PARSE_NONET);
    if (!sheetDoc) {
        error = Reason("无法读取样式表 " + sheetPath, messages);
        return false;
    }
    xsltStylesheetPtr sheet = xsltParseStylesheetDoc(sheetDoc);  // owns sheetDoc from now on
    if (!sheet) {
        // A failed parse leaves the document with the caller.
        xmlFreeDoc(sheetDoc);
        error = Reason("样式表不可用 " + sheetPath, messages);
        return false;
    }
    // The file name only labels the in-memory text in messages.
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "Report_User.xml", nullptr, XML_PARSE_NONET);
    if (!doc) {
        xsltFreeStylesheet(sheet);
        error = Reason("无法读取报告", messages);
        return false;
    }

    xsltSecurityPrefsPtr security = xsltNewSecurityPrefs();
    // XML_PARSE_NONET covers just the two reads above; these settings bind what the style sheet
    // does while running.
    for (xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_READ_NETWORK,
                                      XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(security, option, xsltSecurityForbid);
    xsltTransformContextPtr context = xsltNewTransformContext(sheet, doc);
    xmlDocPtr page = nullptr;
    // If the settings cannot be attached, the transformation does not run and the null `page`
    // counts as failure.
    if (context && xsltSetCtxtSecurityPrefs(security, context) == 0)
        page = xsltApplyStylesheetUser(sheet, doc, nullptr, nullptr, nullptr, context);
    // A page can exist despite an error, or after xsl:message with terminate="yes", so the state
    // is checked too.
    const bool failed = !context || !page || context->state == XSLT_STATE_ERROR || context->state == XSLT_STATE_STOPPED;

    bool ok = false;
    if (failed) {
        error = Reason("样式表处理失败 " + sheetPath, messages);
    } else {
        xmlChar* text = nullptr;
        int length = 0;
        if (xsltSaveResultToString(&text, &length, page, sheet) == 0) {
            // An empty result may come back as null with success: `html` stays empty and the call
            // returns true.
            if (text) html.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
            ok = true;
        } else {
            error = Reason("无法输出报告页面", messages);
        }
        xmlFree(text);
    }
    if (page) xmlFreeDoc(page);
    // The context refers to `doc` and `sheet`, so it is freed before them.
    if (context) xsltFreeTransformContext(context);
    xsltFreeSecurityPrefs(security);
    xmlFreeDoc(doc);
    xsltFreeStylesheet(sheet);
    return ok;
}
