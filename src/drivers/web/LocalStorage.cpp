#include "drivers/web/LocalStorage.h"

#include <emscripten.h>

#include "drivers/web/WebPrefStore.h"

namespace {

// Each call leaves its text (the value read, or the error) in Module.rfText for the copy
// that follows, so JavaScript allocates nothing on the C++ heap.
// Returns the byte length of the value read; -1 when there is none; -2 - n when the read
// failed, n being the byte length of the reason.
// clang-format off
EM_JS(int, rf_storage_read, (const char* key), {
    try {
        if (typeof localStorage == 'undefined') throw new Error('no localStorage here');
        var v = localStorage.getItem(UTF8ToString(key));
        if (v === null) return -1;
        Module.rfText = v;
        return lengthBytesUTF8(v);
    } catch (e) {
        Module.rfText = (e && e.name ? e.name : 'Error') + ': ' + (e && e.message ? e.message : e);
        return -2 - lengthBytesUTF8(Module.rfText);
    }
});
// clang-format on

// Returns 0 when stored; else the byte length of the reason left in Module.rfText. A tab whose
// store another tab has taken over (web/tablock.js) writes nothing more.
// clang-format off
EM_JS(int, rf_storage_write, (const char* key, const char* text), {
    try {
        if (Module.rfStoreLost) throw { name: 'NotOwnerError', message: 'Ringfall is open in another tab, which keeps the progress now' };
        if (typeof localStorage == 'undefined') throw new Error('no localStorage here');
        localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
        return 0;
    } catch (e) {
        Module.rfText = (e && e.name ? e.name : 'Error') + ': ' + (e && e.message ? e.message : e);
        return Math.max(1, lengthBytesUTF8(Module.rfText));
    }
});
// clang-format on

// The last text into buf of size bytes (size includes the terminating zero).
// clang-format off
EM_JS(void, rf_storage_take, (char* buf, int size), {
    stringToUTF8(Module.rfText || '', buf, size);
    Module.rfText = null;
});
// clang-format on

std::string Take(int length) {
    std::string s(size_t(length) + 1, '\0');
    rf_storage_take(s.data(), length + 1);
    s.resize(size_t(length));
    return s;
}

class LocalStorage : public rf::web::TextStorage {
public:
    std::optional<std::string> Read(const std::string& key, std::string& error) override {
        error.clear();
        int n = rf_storage_read(key.c_str());
        if (n == -1) return std::nullopt;
        if (n <= -2) {
            error = Take(-2 - n);
            return std::nullopt;
        }
        return Take(n);
    }
    bool Write(const std::string& key, const std::string& text, std::string& error) override {
        int n = rf_storage_write(key.c_str(), text.c_str());
        if (n == 0) return true;
        error = Take(n);
        return false;
    }
};

}  // namespace

namespace rf::web {

std::unique_ptr<TextStorage> CreateLocalStorage() {
    return std::make_unique<LocalStorage>();
}

}  // namespace rf::web

namespace rf::Prefs {

std::unique_ptr<PrefStore> CreateBrowserStore() {
    return std::make_unique<web::WebPrefStore>(web::CreateLocalStorage(), "ringfall.prefs");
}

}  // namespace rf::Prefs
