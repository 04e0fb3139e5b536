/*
 * Routes user-visible text through one installable translator function held in an atomic, so
 * setTranslator and translate may run on different threads. With no translator installed, text
 * passes through unchanged. withArgs fills %1 to %9 from its arguments.
 */
#include "platform/translation.h"

#include <atomic>

namespace vx::platform {

namespace {
std::atomic<Translator>& installed() {
    static std::atomic<Translator> translator{nullptr};
    return translator;
}
} // namespace

void setTranslator(Translator translator) {
    installed().store(translator);
}

std::string translate(const char* context, const char* sourceText) {
    if (Translator translator = installed().load()) return translator(context, sourceText);
    return sourceText;
}

std::string withArgs(std::string_view text, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "%1" takes args[0]. "%0", a trailing '%' or a digit beyond the arguments is copied as it
        // is, so "%1 of %3" with two arguments gives "a of %3".
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const size_t index = static_cast<size_t>(text[i + 1] - '1');
            if (index < args.size()) {
                out += *(args.begin() + index);
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace vx::platform
