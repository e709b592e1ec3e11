#include "app/version_check.h"

#include "app/build_identity.h"
#include "app/web_links.h"
#include "common/text.h"
#include "common/utf.h"

#include <curl/curl.h>

#include <cstddef>
#include <mutex>
#include <string>

namespace lantrov::app {

namespace {

// The server answers with a few bytes; anything longer is not a version reply.
constexpr std::size_t Max_Reply_Size = 64 * 1024;

constexpr long Connect_Timeout_Ms = 5000;
constexpr long Total_Timeout_Ms = 10000;

bool Curl_Ready()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

size_t Append_Body(char* data, size_t size, size_t count, void* user)
{
    auto& body = *static_cast<std::string*>(user);
    const size_t bytes = size * count;
    // Returning less than was given aborts the transfer with an error.
    if (bytes > Max_Reply_Size - body.size()) return 0;
    body.append(data, bytes);
    return bytes;
}

// The body of a successful (2xx) GET of `url`; empty on any failure.
std::string Http_Get(const std::string& url)
{
    if (!Curl_Ready()) return {};
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return {};

    const std::string user_agent =
        std::string("Lantrov/") + Software_Version + " (" + Software_Code + ")";
    curl_slist* headers =
        curl_slist_append(nullptr, "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");

    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent.c_str());
    // Straight to the server: no proxy from the environment, no redirects, no cookies
    // (the cookie engine stays off as long as no cookie option is set).
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, Connect_Timeout_Ms);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, Total_Timeout_Ms);
    // The caller may be any thread of a GUI program: no SIGALRM for name look-ups.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Max_Reply_Size));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append_Body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);

    long status = 0;
    const bool ok = curl_easy_perform(curl) == CURLE_OK &&
                    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                    status >= 200 && status <= 299;

    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    return ok ? body : std::string();
}

}  // namespace

int Conv_Version(std::string_view text)
{
    const std::size_t blank = text.find(' ');
    if (blank != std::string_view::npos) text.remove_prefix(blank + 1);
    // Characters are counted as UTF-16 code units, so a non-ASCII separator is one character.
    const std::u16string version = Utf8_To_Utf16(Trim(text));
    if (version.size() < 5) return -1;
    int number = 0;
    for (const std::size_t i : {0u, 2u, 3u, 4u}) {
        const char16_t c = version[i];
        if (c < u'0' || c > u'9') return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

bool Check_Version(std::string_view server)
{
    const std::string reply = Http_Get(Version_Query_Url(server));
    const std::string_view trimmed = Trim(reply);
    const std::string upper = Upper_Ascii(trimmed);
    if (upper.empty() || upper == "VER. 0.000") return false;

    const int local = Conv_Version(Software_Version);
    const int remote = Conv_Version(trimmed);
    return local != -1 && remote != -1 && remote > local;
}

}  // namespace lantrov::app
