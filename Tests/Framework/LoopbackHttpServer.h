// LoopbackHttpServer: a small HTTP/1.1 server on 127.0.0.1 for the download tests and the
// download benchmark. Each path answers with a fixed response (status, headers, body, a body
// held back at a gate the test opens); every request is recorded. With a certificate and key
// it speaks TLS instead. One connection per request ("Connection: close").
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Runs an accept thread that hands each connection to a worker thread, which reads one request,
// records it, looks its path up in the routes and writes the response. m_Mutex guards the routes,
// requests, worker list, gate flags and counters that these threads share with the test; m_Changed
// wakes whoever waits on the gate or on connections closing. Start must succeed before Url gives a
// usable address, while Route may come before or after it. Stop, also run by the destructor, ends
// the threads before it releases the socket and the TLS context.
class LoopbackHttpServer
{
public:
    typedef std::vector<std::pair<std::string, std::string> > Headers;

    struct Response
    {
        int status = 200;
        std::string reason = "OK";
        Headers headers;
        std::string body;
        // The Content-Length header's value; empty: the body's size.
        std::string contentLength;
        // Bytes of the body sent before the response waits for OpenGate; the rest follow.
        size_t bytesBeforeGate = std::string::npos;
        // A hostile server's own head (status line, header lines and the blank line), sent as
        // it stands in place of the one made from the fields above; then the body.
        std::string rawHead;
        // The body is sent this many times over, without keeping the whole in memory;
        // kEndless sends it until the client goes away.
        size_t bodyRepeat = 1;
        // False: no Content-Length header, the body ends when the connection closes.
        bool sendContentLength = true;
    };
    static constexpr size_t kEndless = std::string::npos;

    struct Request
    {
        std::string method;
        std::string path;
        Headers headers;
        std::string body;

        // The first value of the header (names without regard to case), or "" when absent.
        std::string Header(const std::string& name) const
        {
            for (const auto& header : headers)
            {
                if (strcasecmp(header.first.c_str(), name.c_str()) == 0)
                    return header.second;
            }
            return std::string();
        }
        // Tells a header sent twice from one sent once, which Header cannot, as it stops at the
        // first match.
        size_t HeaderCount(const std::string& name) const
        {
            size_t count = 0;
            for (const auto& header : headers)
                count += strcasecmp(header.first.c_str(), name.c_str()) == 0 ? 1 : 0;
            return count;
        }
    };

    LoopbackHttpServer() = default;
    ~LoopbackHttpServer() { Stop(); }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Empty paths: plain HTTP. False when the socket or the TLS set-up fails.
    bool Start(const std::string& certificatePath = std::string(), const std::string& keyPath = std::string())
    {
        // A failure from here on returns with m_Running still false; Stop then skips the threads
        // and releases just the context and listener made so far.
        if (!certificatePath.empty())
        {
            m_Tls = SSL_CTX_new(TLS_server_method());
            if (m_Tls == nullptr || SSL_CTX_use_certificate_file(m_Tls, certificatePath.c_str(), SSL_FILETYPE_PEM) != 1 ||
                SSL_CTX_use_PrivateKey_file(m_Tls, keyPath.c_str(), SSL_FILETYPE_PEM) != 1)
                return false;
        }
        m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_Listener < 0)
            return false;
        const int reuse = 1;
        setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so servers running side by side do not collide;
        // getsockname reads the choice back for Url.
        address.sin_port = 0;
        if (bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_Listener, 64) != 0)
            return false;
        socklen_t length = sizeof(address);
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        m_Running = true;
        m_AcceptThread = std::thread([this] { AcceptLoop(); });
        return true;
    }

    void Stop()
    {
        // The exchange lets one call do the joining; a second Stop, such as the destructor's after
        // an explicit one, finds nothing left to do.
        if (m_Running.exchange(false))
        {
            // Wakes the workers held at the gate; without it the joins below would wait for them
            // forever.
            OpenGate();
            // Once the accept thread has ended no worker can be added, so the list swapped out
            // below is complete.
            m_AcceptThread.join();
            std::vector<Worker> connections;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // The workers are joined from a local list outside the lock, because each takes
                // m_Mutex at the end of Serve and could not finish while it was held here.
                connections.swap(m_Connections);
            }
            for (Worker& connection : connections)
                connection.thread.join();
        }
        // Released last: the accept thread polls this socket, and the workers make their TLS
        // sessions from the context.
        if (m_Listener >= 0)
            close(m_Listener);
        m_Listener = -1;
        if (m_Tls != nullptr)
            SSL_CTX_free(m_Tls);
        m_Tls = nullptr;
    }

    std::string Url(const std::string& path) const
    {
        return std::string(m_Tls != nullptr ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) + path;
    }

    void Route(const std::string& path, const Response& response)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Replaces an earlier response for the path. The lookup is by exact text with any query
        // string included, so "/a?x=1" needs a route of its own.
        m_Routes[path] = response;
    }

    // A 302 to the target path.
    void Redirect(const std::string& path, const std::string& target)
    {
        Response response;
        response.status = 302;
        response.reason = "Found";
        response.headers.push_back({ "Location", target });
        Route(path, response);
    }

    void OpenGate()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Nothing sets this back to false, so gated responses that come later pass without
        // waiting.
        m_GateOpen = true;
        m_Changed.notify_all();
    }

    std::vector<Request> Requests()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests;
    }

    // Waits, at most the bound, until a response has reached its gate.
    bool WaitForGateReached(std::chrono::seconds bound = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // m_GateReached stays true once set: this waits for the first arrival and returns at once
        // after that.
        return m_Changed.wait_for(lock, bound, [this] { return m_GateReached; });
    }

    void ClearRequests()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Requests.clear();
    }

    // Every connection accepted so far, also those that never sent a whole request.
    int ConnectionCount()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_ConnectionCount;
    }

    // Waits, at most the bound, until every connection so far has been answered and closed.
    bool WaitForConnectionsClosed(std::chrono::seconds bound = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The count is also zero before the first connection is accepted, so true says nothing
        // about a client still to come.
        return m_Changed.wait_for(lock, bound, [this] { return m_OpenConnections == 0; });
    }

private:
    struct Connection
    {
        int socket = -1;
        SSL* tls = nullptr;

        // Both calls give zero or less at the end of the connection and on an error; ReadRequest
        // treats the two alike.
        ssize_t Read(char* buffer, size_t size)
        {
            if (tls != nullptr)
                return SSL_read(tls, buffer, (int)size);
            return recv(socket, buffer, size, 0);
        }
        bool Write(const char* data, size_t size)
        {
            while (size > 0)
            {
                // One call may take only part of the data, hence the loop. SSL_write takes an int
                // length, so its pieces are capped at 1 MiB. MSG_NOSIGNAL makes send to a departed
                // client return an error where SIGPIPE would by default end the process.
                const ssize_t written = tls != nullptr ? SSL_write(tls, data, (int)std::min<size_t>(size, 1 << 20)) : send(socket, data, size, MSG_NOSIGNAL);
                if (written <= 0)
                    return false;
                data += written;
                size -= (size_t)written;
            }
            return true;
        }
    };

    void AcceptLoop()
    {
        while (m_Running)
        {
            pollfd waiting { m_Listener, POLLIN, 0 };
            // The 50 ms limit brings the loop back to m_Running, so Stop does not hang on this
            // thread when no client comes.
            if (poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Threads of answered connections are joined as new ones come, so that a server
            // that answers many requests (a fuzz run) keeps no more than those still open.
            for (size_t i = 0; i < m_Connections.size();)
            {
                // The flag is set after Serve has returned and let go of m_Mutex, so joining under
                // the lock cannot deadlock.
                if (*m_Connections[i].done)
                {
                    m_Connections[i].thread.join();
                    m_Connections.erase(m_Connections.begin() + (long)i);
                }
                else
                    ++i;
            }
            // Counted before the worker exists, so the decrement in Serve cannot come first.
            ++m_OpenConnections;
            ++m_ConnectionCount;
            Worker worker;
            // Shared ownership gives the flag a fixed address: the Worker itself is moved when the
            // vector grows or loses an entry, while its thread still has to write the flag.
            worker.done = std::make_shared<std::atomic<bool> >(false);
            std::shared_ptr<std::atomic<bool> > done = worker.done;
            worker.thread = std::thread([this, client, done] {
                Serve(client);
                *done = true;
            });
            m_Connections.push_back(std::move(worker));
        }
    }

    void Serve(int client)
    {
        Connection connection;
        connection.socket = client;
        bool ready = true;
        if (m_Tls != nullptr)
        {
            connection.tls = SSL_new(m_Tls);
            SSL_set_fd(connection.tls, client);
            // After a failed handshake no request is read or recorded, yet the connection is still
            // closed and counted off below.
            ready = SSL_accept(connection.tls) == 1;
        }
        Request request;
        if (ready && ReadRequest(connection, request))
            Answer(connection, request);
        if (connection.tls != nullptr)
        {
            // SSL_shutdown must not be called on a session whose handshake failed.
            if (ready)
                SSL_shutdown(connection.tls);
            SSL_free(connection.tls);
        }
        shutdown(client, SHUT_RDWR);
        close(client);
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Lowered after the close, so that WaitForConnectionsClosed returns only when the sockets
        // are really closed.
        --m_OpenConnections;
        m_Changed.notify_all();
    }

    bool ReadRequest(Connection& connection, Request& request)
    {
        std::string received;
        char buffer[16384];
        size_t headerEnd = std::string::npos;
        while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos)
        {
            const ssize_t count = connection.Read(buffer, sizeof(buffer));
            // A head that grows past 1 MiB without its blank line ends the connection, unanswered
            // and unrecorded.
            if (count <= 0 || received.size() > (1u << 20))
                return false;
            received.append(buffer, (size_t)count);
        }
        const std::string head = received.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t firstBlank = requestLine.find(' ');
        const size_t secondBlank = requestLine.find(' ', firstBlank + 1);
        request.method = requestLine.substr(0, firstBlank);
        // For "GET /a HTTP/1.1" the blanks are at 3 and 6, so the path is the 6 - 3 - 1 = 2
        // characters from 4, "/a". Without a second blank the count is huge and the rest of the
        // line is taken.
        request.path = requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
        // The head was cut before its blank line, so the last header has no line break behind it;
        // lineEnd becomes npos there and the loop ends after that line.
        while (lineEnd != std::string::npos)
        {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::string value = line.substr(colon + 1);
            // A value of blanks only gives npos, which min lowers to the length, leaving an empty
            // value.
            value.erase(0, std::min(value.find_first_not_of(' '), value.size()));
            request.headers.push_back({ line.substr(0, colon), value });
        }
        // Such a client may hold its body back until this interim reply arrives, so it goes out
        // before the body is read; 25 is the length of the text.
        if (strcasecmp(request.Header("Expect").c_str(), "100-continue") == 0)
            connection.Write("HTTP/1.1 100 Continue\r\n\r\n", 25);
        // A missing header counts as 0. The last read may have brought part of the body along:
        // with 300 bytes received and the head's end found at 200, 96 body bytes are already
        // there.
        const size_t bodyLength = (size_t)strtoull(request.Header("Content-Length").c_str(), nullptr, 10);
        request.body = received.substr(headerEnd + 4);
        while (request.body.size() < bodyLength)
        {
            const ssize_t count = connection.Read(buffer, sizeof(buffer));
            if (count <= 0)
                return false;
            request.body.append(buffer, (size_t)count);
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Recorded before Answer runs, so a test that has received its response finds the request
        // in Requests.
        m_Requests.push_back(request);
        return true;
    }

    void Answer(Connection& connection, const Request& request)
    {
        Response response;
        {
            // The response is copied so that the lock is dropped before the writes, which a slow
            // client can hold up; Route may replace the entry meanwhile.
            std::lock_guard<std::mutex> lock(m_Mutex);
            const auto found = m_Routes.find(request.path);
            if (found != m_Routes.end())
                response = found->second;
            else
            {
                response.status = 404;
                response.reason = "Not Found";
                response.body = "no such page";
            }
        }
        std::string head = response.rawHead;
        if (head.empty())
        {
            head = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
            for (const auto& header : response.headers)
                head += header.first + ": " + header.second + "\r\n";
            const bool endless = response.bodyRepeat == kEndless;
            // A body of 2 bytes sent 3 times is announced as 6. An explicit contentLength goes out
            // unchecked, so it may disagree with the bytes sent.
            if (response.sendContentLength && !endless)
                head += "Content-Length: " + (response.contentLength.empty() ? std::to_string(response.body.size() * response.bodyRepeat) : response.contentLength) + "\r\n";
            head += "Connection: close\r\n\r\n";
        }
        if (!connection.Write(head.data(), head.size()))
            return;
        // Repeated bodies return from this branch, so the gate has no effect on them; a count of 0
        // sends no body at all.
        if (response.bodyRepeat != 1)
        {
            // Until the count is sent or the client has gone.
            for (size_t sent = 0; (response.bodyRepeat == kEndless || sent < response.bodyRepeat) && m_Running; ++sent)
            {
                if (!connection.Write(response.body.data(), response.body.size()))
                    return;
            }
            return;
        }
        // With a body of 10 bytes and bytesBeforeGate 4, 4 bytes go out, then 6 after the gate. A
        // value of 10 or more sends the whole body and still holds the connection open; npos means
        // no gate.
        const size_t beforeGate = std::min(response.bytesBeforeGate, response.body.size());
        if (!connection.Write(response.body.data(), beforeGate))
            return;
        if (beforeGate < response.body.size() || response.bytesBeforeGate != std::string::npos)
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_GateReached = true;
            m_Changed.notify_all();
            // Waiting releases m_Mutex, so other connections are served while this one is held.
            m_Changed.wait(lock, [this] { return m_GateOpen || !m_Running; });
        }
        connection.Write(response.body.data() + beforeGate, response.body.size() - beforeGate);
    }

    int m_Listener = -1;
    int m_Port = 0;
    SSL_CTX* m_Tls = nullptr;
    std::atomic<bool> m_Running { false };
    std::thread m_AcceptThread;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool> > done;
    };
    std::vector<Worker> m_Connections;
    std::map<std::string, Response> m_Routes;
    std::vector<Request> m_Requests;
    bool m_GateOpen = false;
    bool m_GateReached = false;
    int m_OpenConnections = 0;
    int m_ConnectionCount = 0;
};

// A self-signed certificate for 127.0.0.1 and its key, made by the openssl program (started
// with an argument vector, without a shell); false when it fails.
inline bool MakeSelfSignedCertificate(const std::string& certificatePath, const std::string& keyPath)
{
    // With -nodes the key has no passphrase, so Start can load it without a prompt. The closing
    // nullptr marks the end of the list.
    const char* arguments[] = { "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
        "-keyout", keyPath.c_str(), "-out", certificatePath.c_str(), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is the child's standard error, so what openssl prints there stays out of the
    // test's output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int started = posix_spawnp(&child, "openssl", &actions, nullptr, const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return false;
    int status = 0;
    // Waiting also reaps the child, and both files are complete once it has exited with 0; an end
    // by a signal counts as failure.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
