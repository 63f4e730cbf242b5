#include "StandInServer.h"

#include <csignal>
#include <sys/socket.h>

StandInServer::StandInServer()
    : juce::Thread("stand-in server"), listener(std::make_unique<juce::StreamingSocket>())
{
    // A client that gave up closes its end before a delayed answer is written.
    std::signal(SIGPIPE, SIG_IGN);

    if (listener->createListener(0, "127.0.0.1"))
        port = listener->getBoundPort();

    startThread();
}

StandInServer::~StandInServer()
{
    signalThreadShouldExit();
    releaseAnswers();
    stopThread(10000);
}

juce::URL StandInServer::getEndpoint() const
{
    return juce::URL(getLink("/api/rpc2.php"));
}

juce::String StandInServer::getLink(const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String(port) + path;
}

void StandInServer::answerMethod(const juce::String& method, const Answer& answer)
{
    const juce::ScopedLock sl(lock);
    methodAnswers[method] = answer;
}

void StandInServer::answerGet(const juce::String& path, const Answer& answer)
{
    const juce::ScopedLock sl(lock);
    getAnswers[path] = answer;
}

juce::String StandInServer::envelope(bool success, const juce::var& returnValue,
                                     const juce::String& errorMessage)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("success", success);
    object->setProperty("returnValue", returnValue);
    if (errorMessage.isNotEmpty())
        object->setProperty("errorMessage", errorMessage);
    return juce::JSON::toString(juce::var(object));
}

void StandInServer::refuseConnections()
{
    const juce::ScopedLock sl(lock);
    listener->close();
}

void StandInServer::holdAnswers()
{
    holding = true;
    released.reset();
}

void StandInServer::releaseAnswers()
{
    holding = false;
    released.signal();
}

std::vector<StandInServer::Request> StandInServer::getRequests() const
{
    const juce::ScopedLock sl(lock);
    return requests;
}

int StandInServer::countRequests(const juce::String& method) const
{
    const juce::ScopedLock sl(lock);
    int count = 0;
    for (const auto& request : requests)
        if (request.form["vj_m"] == method)
            ++count;
    return count;
}

bool StandInServer::waitForRequests(int count, int timeoutMs) const
{
    for (int waited = 0; waited < timeoutMs; waited += 10)
    {
        if (static_cast<int>(getRequests().size()) >= count)
            return true;
        juce::Thread::sleep(10);
    }
    return static_cast<int>(getRequests().size()) >= count;
}

void StandInServer::run()
{
    const auto start = juce::Time::getMillisecondCounter();

    for (int connections = 0; connections < maxConnections && !threadShouldExit();)
    {
        if (juce::Time::getMillisecondCounter() - start > static_cast<juce::uint32>(maxLifetimeMs))
            return;

        std::unique_ptr<juce::StreamingSocket> connection;
        {
            const juce::ScopedLock sl(lock);
            if (!listener->isConnected())
                connection = nullptr;
            else if (listener->waitUntilReady(true, 0) == 1)
                connection.reset(listener->waitForNextConnection());
        }

        if (connection == nullptr)
        {
            waitUnlessExiting_(20);
            continue;
        }

        ++connections;
        serve_(*connection);
    }
}

void StandInServer::serve_(juce::StreamingSocket& connection)
{
    Request request;
    if (!readRequest_(connection, request))
        return;

    Answer answer{404, {}, 0, false};
    {
        const juce::ScopedLock sl(lock);
        requests.push_back(request);

        if (request.httpMethod == "POST")
        {
            if (const auto found = methodAnswers.find(request.form["vj_m"]); found != methodAnswers.end())
                answer = found->second;
        }
        else if (const auto found = getAnswers.find(request.path); found != getAnswers.end())
        {
            answer = found->second;
        }
    }

    if (holding)
        released.wait(holdLimitMs);

    waitUnlessExiting_(answer.delayMs);

    if (answer.hangUp || threadShouldExit())
        return;

    const auto body = answer.body.toStdString();
    auto head = "HTTP/1.1 " + juce::String(answer.status) + " Answer\r\nContent-Type: text/plain\r\n";
    if (!answer.withoutLength)
        head << "Content-Length: " << juce::String(static_cast<juce::int64>(body.size())) << "\r\n";
    head << "Connection: close\r\n\r\n";

    if (!send_(connection, head.toRawUTF8(), head.getNumBytesAsUTF8()))
        return;

    const auto slice = answer.bytesPerSecond > 0
                           ? static_cast<size_t>(std::max(1, answer.bytesPerSecond / 10))
                           : body.size();
    for (size_t sent = 0; sent < body.size() && !threadShouldExit(); sent += slice)
    {
        if (sent > 0)
            waitUnlessExiting_(100);
        if (!send_(connection, body.data() + sent, std::min(slice, body.size() - sent)))
            return;
    }

    // Closing at once could reset the connection before the client has read the answer: end
    // the sending side and wait (briefly) for the client to close its own.
    ::shutdown(connection.getRawSocketHandle(), SHUT_WR);
    char ignored[256];
    for (int waited = 0; waited < 1000 && connection.waitUntilReady(true, 50) >= 0; waited += 50)
        if (connection.read(ignored, sizeof(ignored), false) <= 0)
            break;
}

bool StandInServer::readRequest_(juce::StreamingSocket& connection, Request& request)
{
    juce::MemoryBlock received;
    char buffer[4096];
    const auto start = juce::Time::getMillisecondCounter();
    int headerEnd = -1;
    int contentLength = 0;

    while (juce::Time::getMillisecondCounter() - start < 5000 && !threadShouldExit())
    {
        if (headerEnd >= 0 && static_cast<int>(received.getSize()) >= headerEnd + contentLength)
            break;

        if (connection.waitUntilReady(true, 50) != 1)
            continue;

        const auto read = connection.read(buffer, sizeof(buffer), false);
        if (read <= 0)
            return false;

        received.append(buffer, static_cast<size_t>(read));

        if (headerEnd < 0)
        {
            const auto text = received.toString();
            const auto end = text.indexOf("\r\n\r\n");
            if (end < 0)
                continue;

            headerEnd = end + 4;
            auto lines = juce::StringArray::fromLines(text.substring(0, end));
            const auto requestLine = juce::StringArray::fromTokens(lines[0], " ", "");
            request.httpMethod = requestLine[0];
            request.path = requestLine[1].upToFirstOccurrenceOf("?", false, false);

            for (int i = 1; i < lines.size(); ++i)
                request.headers.set(lines[i].upToFirstOccurrenceOf(":", false, false).trim(),
                                    lines[i].fromFirstOccurrenceOf(":", false, false).trim());

            contentLength = request.headers["Content-Length"].getIntValue();

            if (request.headers["Expect"].equalsIgnoreCase("100-continue"))
                connection.write("HTTP/1.1 100 Continue\r\n\r\n", 25);
        }
    }

    if (headerEnd < 0)
        return false;

    const auto body = received.toString().substring(headerEnd);
    for (const auto& field : juce::StringArray::fromTokens(body, "&", ""))
        request.form.set(juce::URL::removeEscapeChars(field.upToFirstOccurrenceOf("=", false, false)),
                         juce::URL::removeEscapeChars(field.fromFirstOccurrenceOf("=", false, false)));

    return true;
}

bool StandInServer::send_(juce::StreamingSocket& connection, const char* data, size_t size)
{
    for (size_t sent = 0; sent < size;)
    {
        if (threadShouldExit())
            return false;

        if (connection.waitUntilReady(false, 100) != 1)
            continue;

        const auto written = connection.write(data + sent, static_cast<int>(size - sent));
        if (written <= 0)
            return false;
        sent += static_cast<size_t>(written);
    }

    return true;
}

void StandInServer::waitUnlessExiting_(int milliseconds)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (!threadShouldExit() &&
           juce::Time::getMillisecondCounter() - start < static_cast<juce::uint32>(milliseconds))
        wait(10);
}
