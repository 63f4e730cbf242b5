/*
 * Performs one blocking HTTP transfer with libcurl and reduces its end to an Outcome. perform
 * configures an easy handle, drives it through a multi handle in short slices, and checks for
 * completion, an exit request and the deadline between slices. Received bytes pass through
 * appendToBody into a Body on perform's stack, and outcomeOf later combines libcurl's code with
 * that Body's flag. Status and body are handed over only for a complete answer.
 */
#include "vj/server/BoundedHttpRequest.h"

#include <curl/curl.h>

#include <memory>

namespace vj
{
namespace
{

struct EasyDeleter
{
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

struct MultiDeleter
{
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

struct ListDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Shared by the write callback and outcomeOf. tooLarge records that the callback itself ended the
// transfer, which libcurl's write error alone does not tell.
struct Body
{
    juce::MemoryBlock data;
    size_t maxBytes = 0;
    bool tooLarge = false;
};

/** libcurl's write callback: a short count ends the transfer. */
size_t appendToBody(char* data, size_t size, size_t count, void* userData)
{
    auto& body = *static_cast<Body*>(userData);
    const auto bytes = size * count;

    // A chunk that would pass the limit is dropped whole: with 60000 bytes held and a limit of
    // 65536, a chunk of 6000 is refused. This also covers answers that announce no length.
    if (body.data.getSize() + bytes > body.maxBytes)
    {
        body.tooLarge = true;
        return 0;
    }

    body.data.append(data, bytes);
    return bytes;
}

/** The URL's parameters as JUCE encodes them for a form. */
juce::String formOf(const juce::URL& url)
{
    const auto& names = url.getParameterNames();
    const auto& values = url.getParameterValues();
    juce::String form;

    for (int i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            form << '&';

        form << juce::URL::addEscapeChars(names[i], true);

        // An empty value leaves out the equals sign, so a=1 and an empty b give "a=1&b".
        if (values[i].isNotEmpty())
            form << '=' << juce::URL::addEscapeChars(values[i], true);
    }

    return form;
}

BoundedHttpRequest::Outcome outcomeOf(CURLcode code, const Body& body)
{
    switch (code)
    {
    case CURLE_OK:
        return BoundedHttpRequest::Outcome::answered;
    case CURLE_OPERATION_TIMEDOUT:
        return BoundedHttpRequest::Outcome::timedOut;
    // libcurl reports this when the size limit it was given is exceeded, for example by an
    // announced length.
    case CURLE_FILESIZE_EXCEEDED:
        return BoundedHttpRequest::Outcome::tooLarge;
    case CURLE_WRITE_ERROR:
        return body.tooLarge ? BoundedHttpRequest::Outcome::tooLarge
                             : BoundedHttpRequest::Outcome::noConnection;
    default:
        return BoundedHttpRequest::Outcome::noConnection;
    }
}

} // namespace

BoundedHttpRequest::Response BoundedHttpRequest::perform(const juce::URL& url, const Options& options)
{
    Response response;

    // libcurl reads a timeout of 0 as no limit, so such a value must not reach it.
    if (options.timeoutMs <= 0)
    {
        response.outcome = Outcome::timedOut;
        return response;
    }

    const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    const std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());

    if (easy == nullptr || multi == nullptr)
        return response;

    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const auto& line : juce::StringArray::fromLines(options.extraHeaders))
    {
        if (line.trim().isEmpty())
            continue;

        auto* extended = curl_slist_append(headers.get(), line.toRawUTF8());
        // A failed append leaves the old list intact, and headers still frees it.
        if (extended == nullptr)
            return response;

        (void)headers.release();
        headers.reset(extended);
    }

    Body body;
    body.maxBytes = options.maxBodyBytes;

    // The parameters travel either in the address or in the form, not in both.
    const auto address = url.toString(!options.postParameters);
    const auto form = formOf(url);
    const auto timeoutMs = static_cast<long>(options.timeoutMs);

    auto* handle = easy.get();
    // The chain stops at the first refused option, so no request goes out with a limit or protocol
    // restriction missing. libcurl keeps the pointers to the form, the header list and body
    // without copying them, so these locals must outlive the transfer and stay unchanged.
    const bool configured =
        curl_easy_setopt(handle, CURLOPT_URL, address.toRawUTF8()) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, options.protocols.toRawUTF8()) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, options.protocols.toRawUTF8()) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects)) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeoutMs) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes)) ==
            CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendToBody) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
        (!options.postParameters ||
         (curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.getNumBytesAsUTF8())) ==
              CURLE_OK &&
          curl_easy_setopt(handle, CURLOPT_POSTFIELDS, form.toRawUTF8()) == CURLE_OK));

    if (!configured || curl_multi_add_handle(multi.get(), handle) != CURLM_OK)
        return response;

    // The transfer runs in short slices, so that the exit request and the deadline are seen
    // however slowly the server answers.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + options.timeoutMs;
    int running = 1;
    response.outcome = Outcome::noConnection;
    bool finished = false;

    while (curl_multi_perform(multi.get(), &running) == CURLM_OK)
    {
        // Completion is tested first, so a transfer that has just ended keeps its own result even
        // if an exit request or the deadline has arrived.
        if (running == 0)
        {
            finished = true;
            break;
        }

        if (juce::Thread::currentThreadShouldExit())
        {
            response.outcome = Outcome::stopped;
            break;
        }

        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
        {
            response.outcome = Outcome::timedOut;
            break;
        }

        // Returns early on socket activity, so pollIntervalMs only caps the wait before the next
        // checks.
        curl_multi_poll(multi.get(), nullptr, 0, pollIntervalMs, nullptr);
    }

    if (finished)
    {
        int left = 0;
        // A running count of 0 says only that the transfer ended. Whether it succeeded is in the
        // message, and without one the outcome stays noConnection.
        while (auto* message = curl_multi_info_read(multi.get(), &left))
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
                response.outcome = outcomeOf(message->data.result, body);
    }

    long statusCode = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &statusCode);
    // The locals are destroyed in reverse order, multi before easy, so the handle is detached
    // while both exist.
    curl_multi_remove_handle(multi.get(), handle);

    // A partial body from a failed transfer is discarded, and its status code stays 0.
    if (response.outcome == Outcome::answered)
    {
        response.statusCode = static_cast<int>(statusCode);
        response.body = std::move(body.data);
    }

    return response;
}

juce::String BoundedHttpRequest::bodyText(const Response& response)
{
    return juce::String::createStringFromData(response.body.getData(),
                                              static_cast<int>(response.body.getSize()));
}

} // namespace vj
