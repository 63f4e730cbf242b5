#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

/** The maker's server as the tests need it: an HTTP server on 127.0.0.1 with a free port,
    served by one thread of its own that the destructor stops.

    Each scenario tells it what to answer per RPC method (the form field "vj_m" of a POST) and
    per GET path: a status and a body, after a delay, at a slow rate or without a length, or a
    hang-up without an answer; it can be told to refuse connections and to hold its answers until
    released. A client that gives up ends a slow body at once. It records every request.
    Its loop is bounded: it serves at most maxConnections connections and stops by itself after
    maxLifetimeMs; no wait of its own lasts longer than holdLimitMs.
*/
class StandInServer : private juce::Thread
{
public:
    struct Answer
    {
        int status = 200;
        juce::String body;
        int delayMs = 0;
        /** Close the connection without answering. */
        bool hangUp = false;
        /** Send the body at this rate, in tenths of it every 100 ms; 0 sends it at once. */
        int bytesPerSecond = 0;
        /** Send no Content-Length: closing the connection ends the body. */
        bool withoutLength = false;
    };

    struct Request
    {
        juce::String httpMethod;
        juce::String path;
        juce::StringPairArray headers;
        juce::StringPairArray form;
    };

    static constexpr int maxConnections = 64;
    static constexpr int maxLifetimeMs = 120000;
    static constexpr int holdLimitMs = 30000;

    StandInServer();
    ~StandInServer() override;

    int getPort() const { return port; }

    /** http://127.0.0.1:<port>/api/rpc2.php */
    juce::URL getEndpoint() const;

    /** http://127.0.0.1:<port><path> */
    juce::String getLink(const juce::String& path) const;

    void answerMethod(const juce::String& method, const Answer& answer);
    void answerGet(const juce::String& path, const Answer& answer);

    /** The RPC envelope {"success", "returnValue", "errorMessage"}. */
    static juce::String envelope(bool success, const juce::var& returnValue,
                                 const juce::String& errorMessage = {});

    /** Closes the listening socket: from now on connections to the port are refused. */
    void refuseConnections();

    /** Answers wait until release (or holdLimitMs). */
    void holdAnswers();
    void releaseAnswers();

    std::vector<Request> getRequests() const;
    int countRequests(const juce::String& method) const;

    /** Waits until requests have arrived in total; false after the time-out. */
    bool waitForRequests(int count, int timeoutMs) const;

private:
    void run() override;
    void serve_(juce::StreamingSocket& connection);
    bool readRequest_(juce::StreamingSocket& connection, Request& request);
    void waitUnlessExiting_(int milliseconds);
    bool send_(juce::StreamingSocket& connection, const char* data, size_t size);

    std::unique_ptr<juce::StreamingSocket> listener;
    int port = 0;

    mutable juce::CriticalSection lock;
    std::map<juce::String, Answer> methodAnswers;
    std::map<juce::String, Answer> getAnswers;
    std::vector<Request> requests;
    juce::WaitableEvent released{true};
    std::atomic<bool> holding{false};
};
