// The service process and the game's side of the protocol, for tests.
#include "scored_harness.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "vell_tnet_codec.h"

extern char **environ;

bool scored_start(ScoredProcess *p, const std::string &db, const std::string &log_path,
                  const std::vector<std::string> &extra)
{
    std::vector<std::string> args = {ZEB_TEST_BIN_DIR "/vell-scored", "--listen", "127.0.0.1:0", "--db", db,
                                     "--wad", VELL_TEST_WAD};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    p->pid = pid;
    p->log = log_path;
    p->port = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream in(log_path);
        std::string line;
        while (std::getline(in, line)) {
            size_t at = line.find("listening on 127.0.0.1:");
            if (at != std::string::npos) {
                p->port = std::atoi(line.c_str() + at + std::strlen("listening on 127.0.0.1:"));
                return p->port > 0;
            }
        }
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            p->pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    scored_stop(p, SIGKILL);
    return false;
}

int scored_stop(ScoredProcess *p, int sig)
{
    if (p->pid <= 0) return -1;
    kill(p->pid, sig);
    int status = 0;
    waitpid(p->pid, &status, 0);
    p->pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string TnetAnswer::get(const std::string &name) const
{
    auto it = fields.find(name);
    return it == fields.end() ? "<none>" : it->second;
}

std::string TnetAnswer::item(const std::string &name, unsigned i) const
{
    KeyedTable t;
    keyed_init(&t, KEYED_DEFAULT_BUCKETS);
    std::string text = form;
    tnet_form_parse(text.data(), &t);
    char *value = tnet_field_item(&t, name.c_str(), i);
    std::string out = value ? value : "<none>";
    zeb_free(value);
    tnet_fields_free(&t);
    return out;
}

int TnetAnswer::number(const std::string &name) const
{
    KeyedTable t;
    keyed_init(&t, KEYED_DEFAULT_BUCKETS);
    std::string text = form;
    tnet_form_parse(text.data(), &t);
    int n = tnet_field_int(&t, name.c_str());
    tnet_fields_free(&t);
    return n;
}

namespace {

size_t collect(char *data, size_t size, size_t count, void *to)
{
    static_cast<std::string *>(to)->append(data, size * count);
    return size * count;
}

} // namespace

namespace {

size_t header_line(char *data, size_t size, size_t count, void *page)
{
    std::string line(data, size * count);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon), value = line.substr(colon + 1);
        for (char &c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
        static_cast<HttpPage *>(page)->headers[name] = value;
    }
    return size * count;
}

} // namespace

HttpPage http_get(int port, const std::string &path)
{
    HttpPage p;
    CURL *curl = curl_easy_init();
    if (!curl) return p;
    std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &p.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, header_line);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &p);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &p.status);
    curl_easy_cleanup(curl);
    return p;
}

TnetAnswer tnet_post_bytes(int port, const std::string &bytes, const char *field, const std::string &path)
{
    TnetAnswer a;
    CURL *curl = curl_easy_init();
    if (!curl) return a;
    std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
    std::string body;
    curl_mime *mime = curl_mime_init(curl);
    curl_mimepart *part = curl_mime_addpart(mime);
    curl_mime_name(part, field);
    curl_mime_data(part, bytes.data(), bytes.size());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &a.status);
        char *type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        a.content_type = type ? type : "";
    }
    curl_mime_free(mime);
    curl_easy_cleanup(curl);
    if (a.content_type == TNET_CONTENT_TYPE && !body.empty()) {
        std::string text = body;
        size_t n = tnet_decode_body(text.data(), TNET_DEFAULT_KEY);
        a.form = std::string(text.c_str(), strnlen(text.c_str(), n));
        KeyedTable t;
        keyed_init(&t, KEYED_DEFAULT_BUCKETS);
        std::string parse = a.form;
        tnet_form_parse(parse.data(), &t);
        zeb_array keys;
        array_init(&keys);
        keyed_keys(&t, &keys);
        for (uint32_t i = 0; i < keys.count; i++) {
            const char *name = static_cast<const char *>(array_get(&keys, i));
            a.fields[name] = tnet_field(&t, name);
        }
        array_free_storage(&keys);
        tnet_fields_free(&t);
    }
    return a;
}

TnetAnswer tnet_post(int port, const std::string &form, const char *key)
{
    std::string bytes = form;
    tnet_scramble(bytes.data(), long(bytes.size()), key);
    return tnet_post_bytes(port, bytes);
}

std::string scored_test_pg_url(void)
{
    const char *url = std::getenv("VELL_TEST_PGURL");
    return url && *url ? url : "postgresql://vell_test:vell_test@127.0.0.1:5432/vell_test";
}

std::string PlayRun::line(const std::string &prefix) const
{
    for (const PlayLine &l : lines)
        if (l.text.compare(0, prefix.size(), prefix) == 0) return l.text;
    return "<none>";
}

PlayRun vell_play_run(const std::string &script, const std::string &url, const std::string &dir)
{
    PlayRun run;
    std::string script_path = dir + "/online.play", err_path = dir + "/play-errors.txt";
    std::ofstream(script_path) << script;
    std::vector<std::string> args = {ZEB_TEST_BIN_DIR "/vell-play", "--wad", VELL_TEST_WAD, "--seed", "3",
                                     "--data-dir", dir + "/play-data", script_path};
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    if (!url.empty()) env_text.push_back("VELL_TNET_URL=" + url);
    for (char **e = environ; *e; e++)
        if (std::strncmp(*e, "VELL_TNET_URL=", 14) != 0 && std::strncmp(*e, "VELL_TNET_KEY=", 14) != 0)
            env_text.push_back(*e);
    std::vector<char *> env;
    for (auto &e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return run;
    }
    auto since = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    FILE *in = fdopen(out[0], "r");
    char *buf = nullptr;
    size_t cap = 0;
    ssize_t n;
    while ((n = getline(&buf, &cap, in)) >= 0) {
        std::string text(buf, size_t(n));
        if (!text.empty() && text.back() == '\n') text.pop_back();
        run.lines.push_back({since(), text});
    }
    free(buf);
    fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    run.end_ms = since();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream err(err_path);
    std::stringstream text;
    text << err.rdbuf();
    run.errors = text.str();
    return run;
}
