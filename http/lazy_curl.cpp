// libcurl, loaded at its first use instead of with the program: with the libraries it brings
// (Kerberos, LDAP, SSH, a second TLS stack) it took a third of the client's start-up, and the
// login window needs no transfer before it is shown. The functions the project calls are defined
// here and forward to the library; its process-wide start-up runs once, before the first of them.
// Kept inside the program (hidden), so the library's own calls never come back through here.
#pragma GCC visibility push(hidden)
#include <curl/curl.h>
#pragma GCC visibility pop

#include <QtGlobal>

#include <atomic>
#include <cstdarg>
#include <dlfcn.h>
#include <mutex>

namespace {

constexpr const char* kLibrary = "libcurl.so.4";
std::atomic<long> requestedFlags{CURL_GLOBAL_DEFAULT};
std::atomic<bool> loadTried{false};

struct Library {
    void* handle = nullptr;
    bool started = false;
};

Library& library()
{
    static Library loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        loadTried = true;
        loaded.handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!loaded.handle) {
            qWarning("%s not loaded: %s", kLibrary, dlerror());
            return;
        }
        using Init = CURLcode (*)(long);
        const auto init = reinterpret_cast<Init>(dlsym(loaded.handle, "curl_global_init"));
        loaded.started = init && init(requestedFlags.load()) == CURLE_OK;
        if (!loaded.started)
            qWarning("%s did not start", kLibrary);
    });
    return loaded;
}

// The library's own function of that name; null when the library could not be loaded or started.
template <auto Function>
auto real(const char* name)
{
    static const auto resolved = [name] {
        const Library& curl = library();
        return curl.started ? reinterpret_cast<decltype(Function)>(dlsym(curl.handle, name)) : nullptr;
    }();
    return resolved;
}
#define REAL(name) real<&name>(#name)

}  // namespace

// Remembers the flags for the start-up at first use; a library that then fails to load makes
// every transfer fail with CURLE_FAILED_INIT.
CURLcode curl_global_init(long flags)
{
    requestedFlags = flags;
    return CURLE_OK;
}

void curl_global_cleanup()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!loadTried)
            return;  // never used: nothing to end
        const Library& curl = library();
        using Cleanup = void (*)();
        if (curl.started)
            if (const auto cleanup = reinterpret_cast<Cleanup>(dlsym(curl.handle, "curl_global_cleanup")))
                cleanup();
    });
}

CURL* curl_easy_init()
{
    const auto f = REAL(curl_easy_init);
    return f ? f() : nullptr;
}

CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    const auto f = REAL(curl_easy_setopt);
    if (!f)
        return CURLE_FAILED_INIT;
    // one argument, whose type the option's number range gives
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = f(curl, option, va_arg(args, long));
    else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
        result = f(curl, option, va_arg(args, curl_off_t));
    else  // object, function and blob pointers
        result = f(curl, option, va_arg(args, void*));
    va_end(args);
    return result;
}

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...)
{
    const auto f = REAL(curl_easy_getinfo);
    if (!f)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    const CURLcode result = f(curl, info, va_arg(args, void*));  // always a pointer to the answer
    va_end(args);
    return result;
}

CURLcode curl_easy_perform(CURL* curl)
{
    const auto f = REAL(curl_easy_perform);
    return f ? f(curl) : CURLE_FAILED_INIT;
}

void curl_easy_reset(CURL* curl)
{
    if (const auto f = REAL(curl_easy_reset))
        f(curl);
}

void curl_easy_cleanup(CURL* curl)
{
    if (const auto f = REAL(curl_easy_cleanup))
        f(curl);
}

const char* curl_easy_strerror(CURLcode code)
{
    const auto f = REAL(curl_easy_strerror);
    return f ? f(code) : "libcurl could not be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text)
{
    const auto f = REAL(curl_slist_append);
    return f ? f(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list)
{
    if (const auto f = REAL(curl_slist_free_all))
        f(list);
}

CURLM* curl_multi_init()
{
    const auto f = REAL(curl_multi_init);
    return f ? f() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy)
{
    const auto f = REAL(curl_multi_add_handle);
    return f ? f(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy)
{
    const auto f = REAL(curl_multi_remove_handle);
    return f ? f(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running)
{
    const auto f = REAL(curl_multi_perform);
    return f ? f(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd* extra, unsigned int count, int timeoutMs, int* ready)
{
    const auto f = REAL(curl_multi_poll);
    return f ? f(multi, extra, count, timeoutMs, ready) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_wakeup(CURLM* multi)
{
    const auto f = REAL(curl_multi_wakeup);
    return f ? f(multi) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued)
{
    const auto f = REAL(curl_multi_info_read);
    return f ? f(multi, queued) : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi)
{
    const auto f = REAL(curl_multi_cleanup);
    return f ? f(multi) : CURLM_BAD_HANDLE;
}

curl_mime* curl_mime_init(CURL* easy)
{
    const auto f = REAL(curl_mime_init);
    return f ? f(easy) : nullptr;
}

void curl_mime_free(curl_mime* mime)
{
    if (const auto f = REAL(curl_mime_free))
        f(mime);
}

curl_mimepart* curl_mime_addpart(curl_mime* mime)
{
    const auto f = REAL(curl_mime_addpart);
    return f ? f(mime) : nullptr;
}

CURLcode curl_mime_name(curl_mimepart* part, const char* name)
{
    const auto f = REAL(curl_mime_name);
    return f ? f(part, name) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_filename(curl_mimepart* part, const char* name)
{
    const auto f = REAL(curl_mime_filename);
    return f ? f(part, name) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_type(curl_mimepart* part, const char* type)
{
    const auto f = REAL(curl_mime_type);
    return f ? f(part, type) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_data(curl_mimepart* part, const char* data, size_t size)
{
    const auto f = REAL(curl_mime_data);
    return f ? f(part, data, size) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_filedata(curl_mimepart* part, const char* path)
{
    const auto f = REAL(curl_mime_filedata);
    return f ? f(part, path) : CURLE_FAILED_INIT;
}
