// The web pages, the tables' JSON and the pages' own assets.
#include "scored_web.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

namespace {

// The board is 10 by 10, so cell indices run 0..99, and the board text holds one character per
// cell in that same order.
constexpr unsigned BOARD_SIDE = 10;
// The board's SVG is 10 × 40 = 400 units square, and each 38-unit tile starts 1 unit into its
// 40-unit slot.
constexpr unsigned CELL = 40;  // SVG units per cell (38 drawn, a gap of 2)

// The pages' style sheet: phone width first, two columns of tables from 900 px.
constexpr const char STYLE[] = R"(*{box-sizing:border-box}
body{margin:0;font:16px/1.4 system-ui,sans-serif;background:#f6f1e7;color:#2b2118}
header,main,footer{max-width:1200px;margin:0 auto;padding:0 12px}
header h1{font-size:1.5rem;margin:.6em 0 .2em}
header p,footer{color:#6b5a48;font-size:.9rem}
a{color:#7a2e0e}
.tables{display:grid;grid-template-columns:1fr;gap:16px}
@media (min-width:900px){.tables{grid-template-columns:repeat(3,1fr)}}
section{background:#fffaf1;border:1px solid #d9c9ad;border-radius:8px;padding:8px;overflow-x:auto}
section h2{font-size:1.15rem;margin:.2em 0 .4em}
table{border-collapse:collapse;width:100%}
th,td{padding:3px 6px;text-align:left;white-space:nowrap}
th{font-size:.8rem;color:#6b5a48;border-bottom:1px solid #d9c9ad}
td.n,th.n{text-align:right}
tr:nth-child(even) td{background:#f4ead8}
.v{color:#1d6b2f;font-weight:bold}
.empty{color:#6b5a48;font-style:italic}
.game{display:grid;grid-template-columns:1fr;gap:16px}
@media (min-width:900px){.game{grid-template-columns:minmax(0,1fr) minmax(0,1fr)}}
svg.board{width:100%;max-width:480px;height:auto;display:block}
svg.chart{width:100%;max-width:480px;height:auto;display:block}
.cell{fill:#e9d9b8;stroke:#b49a6c;stroke-width:1}
.letter{font:bold 22px system-ui,sans-serif;fill:#2b2118;text-anchor:middle;dominant-baseline:central}
.path{fill:none;stroke-width:10;stroke-linecap:round;stroke-linejoin:round;opacity:.55}
.start{opacity:.9}
ol.words{padding-left:2.2em;margin:0}
ol.words li{padding:2px 0}
ol.words li.sel{background:#f0d9a8;font-weight:bold}
.axis{stroke:#b49a6c;stroke-width:1}
.line{fill:none;stroke:#7a2e0e;stroke-width:2}
.tick{font:11px system-ui,sans-serif;fill:#6b5a48}
)";

// The pages' icon: a castle tower on the board's colour.
constexpr const char ICON[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><rect width="32" height="32" rx="6" fill="#7a2e0e"/>)"
    R"(<path d="M8 28V10h4v4h3v-4h2v4h3v-4h4v18h-6v-6a2 2 0 0 0-4 0v6z" fill="#f6f1e7"/></svg>)";

// The paths' colours, one per word in turn.
constexpr const char *const HUES[] = {"#c0392b", "#2e86c1", "#27ae60", "#8e44ad",
                                      "#d68910", "#16a085", "#c2185b", "#5d6d7e"};

// No style attribute or inline style element is allowed, because style-src is 'self'. That is why
// every look comes from classes in the served style sheet or from SVG attributes such as stroke,
// fill and points.
const std::vector<std::pair<const char *, const char *>> HEADERS = {
    {"Content-Security-Policy",
     "default-src 'none'; style-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; "
     "frame-ancestors 'none'"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-cache"},
};

std::string number_text(int64_t n)
{
    return std::to_string(n);
}

// Opens each HTML page up to the start of main; foot closes it. The title is escaped both in the
// title element and in the h1.
void head(std::string &out, const std::string &title, bool refresh)
{
    out += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
    // Only the home page asks for this, so its tables reload every 30 seconds, as its note says.
    if (refresh) out += "<meta http-equiv=\"refresh\" content=\"30\">";
    out += "<title>" + web_escape(title) + "</title>"
           "<link rel=\"stylesheet\" href=\"/static/vell.css\">"
           "<link rel=\"icon\" href=\"/static/icon.svg\" type=\"image/svg+xml\"></head><body>"
           "<header><h1>" + web_escape(title) + "</h1></header><main>";
}

void foot(std::string &out)
{
    out += "</main><footer><p><a href=\"/\">Tables</a> &middot; <a href=\"/api/v1/tables\">JSON</a></p>"
           "</footer></body></html>\n";
}

// One table: rank, player, location, word, score, and the verified mark
// (linking to the game's page when there is one).
void table(std::string &out, const char *id, const std::string &title, const std::vector<StoreRow> &rows)
{
    // The id is always a fixed literal from the callers. The title goes in as given and is not
    // escaped, so that the link from daily_title stays markup.
    out += "<section id=\"";
    out += id;
    out += "\"><h2>" + title + "</h2>";
    // An empty table still gets its section and heading, so the page layout keeps three boxes.
    if (rows.empty()) {
        out += "<p class=\"empty\">No plays yet.</p></section>";
        return;
    }
    out += "<table><thead><tr><th class=\"n\">#</th><th>Player</th><th>From</th><th>Word</th>"
           "<th class=\"n\">Score</th><th><abbr title=\"verified by replaying the game\">&#10003;</abbr></th>"
           "</tr></thead><tbody>";
    // The rank is the row's position plus one, so rows are shown and ranked in the order the store
    // returned them.
    for (size_t i = 0; i < rows.size(); i++) {
        const StoreRow &r = rows[i];
        out += "<tr><td class=\"n\">" + number_text(int64_t(i + 1)) + "</td><td class=\"name\">" +
               web_escape(r.name) + "</td><td class=\"location\">" + web_escape(r.location) +
               "</td><td class=\"word\">" + web_escape(r.word) + "</td><td class=\"n score\">" +
               number_text(r.score) + "</td><td class=\"verified\">";
        // A verified play with a game id links to /game/ID. A verified play without one gets a
        // plain mark. An unverified play leaves the cell empty.
        if (r.verified && r.game > 0)
            out += "<a class=\"v\" href=\"/game/" + number_text(r.game) + "\" title=\"verified: see the game\">&#10003;</a>";
        else if (r.verified)
            out += "<span class=\"v\" title=\"verified\">&#10003;</span>";
        out += "</td></tr>";
    }
    out += "</tbody></table></section>";
}

std::string daily_title(const std::string &date)
{
    // The date serves as both the link target and the text. In web_get it is either formatted by
    // web_date or has passed web_date_valid.
    return "Daily Castle of <a href=\"/daily/" + date + "\">" + date + "</a>";
}

// The centre of a cell in the board's SVG units.
void centre(unsigned cell, unsigned *x, unsigned *y)
{
    *x = (cell / BOARD_SIDE) * CELL + CELL / 2;
    *y = (cell % BOARD_SIDE) * CELL + CELL / 2;
}

void path_svg(std::string &out, const std::vector<unsigned> &path, const char *hue)
{
    // Nothing is appended to out until every cell has been checked. A path with any cell at 100 or
    // above is therefore dropped whole rather than drawn in part.
    if (path.empty()) return;
    std::string points;
    for (unsigned cell : path) {
        if (cell >= BOARD_SIDE * BOARD_SIDE) return;
        unsigned x, y;
        centre(cell, &x, &y);
        if (!points.empty()) points += ' ';
        // Example: cell 23 is column 2 and row 3, which gives the point "100,140".
        points += std::to_string(x) + "," + std::to_string(y);
    }
    unsigned x, y;
    // A ring of radius 12, in the same hue, marks the path's first cell, so the word's direction
    // can be read.
    centre(path[0], &x, &y);
    out += "<polyline class=\"path\" stroke=\"";
    out += hue;
    out += "\" points=\"" + points + "\"/><circle class=\"start\" r=\"12\" fill=\"none\" stroke-width=\"3\" stroke=\"";
    out += hue;
    out += "\" cx=\"" + std::to_string(x) + "\" cy=\"" + std::to_string(y) + "\"/>";
}

// A board of 100 letters with the given paths drawn over it.
void board_svg(std::string &out, const std::string &board,
               const std::vector<std::pair<const std::vector<unsigned> *, const char *>> &paths)
{
    unsigned side = BOARD_SIDE * CELL;
    out += "<svg class=\"board\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(side) + " " +
           std::to_string(side) + "\" role=\"img\" aria-label=\"the board\">";
    for (unsigned i = 0; i < BOARD_SIDE * BOARD_SIDE; i++) {
        // The cell index divided by 10 gives the column (x) and the remainder gives the row (y),
        // the same mapping centre uses. So cell 1 lies below cell 0, not beside it.
        unsigned x = (i / BOARD_SIDE) * CELL + 1, y = (i % BOARD_SIDE) * CELL + 1;
        out += "<rect class=\"cell\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
               "\" width=\"38\" height=\"38\" rx=\"4\"/>";
    }
    // The paths between the cells and their letters, so that the letters stay readable.
    for (const auto &p : paths) path_svg(out, *p.first, p.second);
    // Letters are drawn in a pass after the paths, so they paint on top of the translucent
    // strokes.
    for (unsigned i = 0; i < BOARD_SIDE * BOARD_SIDE; i++) {
        unsigned x = (i / BOARD_SIDE) * CELL + 1, y = (i % BOARD_SIDE) * CELL + 1;
        // A board shorter than 100 characters leaves its remaining cells blank. Lower-case letters
        // are shown in upper case, and anything outside A–Z is left undrawn.
        char c = i < board.size() ? board[i] : ' ';
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') continue;
        out += "<text class=\"letter\" x=\"" + std::to_string(x + 19) + "\" y=\"" + std::to_string(y + 20) + "\">";
        out += c;
        out += "</text>";
    }
    out += "</svg>";
}

// The score over the game: one point per word.
void chart_svg(std::string &out, const std::vector<StoreMove> &moves)
{
    // The plot area runs from x 40 to 312 and from y 8 (the top) down to y 102 (the zero axis).
    constexpr int W = 320, H = 120, LEFT = 40, BOTTOM = 18, TOP = 8, RIGHT = 8;
    int64_t total = 0;
    std::vector<int64_t> totals;
    // Running totals: moves worth 5 and 3 give totals 5 and 8, and total ends at 8.
    for (const StoreMove &m : moves) totals.push_back(total += m.points);
    // At least 1, so a game with no points (or no moves) does not divide by zero. Its line then
    // lies flat on the axis.
    int64_t top = std::max<int64_t>(1, total);
    out += "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(W) + " " +
           std::to_string(H) + "\" role=\"img\" aria-label=\"the score over the game\">";
    out += "<line class=\"axis\" x1=\"" + std::to_string(LEFT) + "\" y1=\"" + std::to_string(H - BOTTOM) +
           "\" x2=\"" + std::to_string(W - RIGHT) + "\" y2=\"" + std::to_string(H - BOTTOM) + "\"/>";
    out += "<line class=\"axis\" x1=\"" + std::to_string(LEFT) + "\" y1=\"" + std::to_string(TOP) + "\" x2=\"" +
           std::to_string(LEFT) + "\" y2=\"" + std::to_string(H - BOTTOM) + "\"/>";
    out += "<text class=\"tick\" x=\"2\" y=\"" + std::to_string(TOP + 8) + "\">" + number_text(total) + "</text>";
    out += "<text class=\"tick\" x=\"2\" y=\"" + std::to_string(H - BOTTOM) + "\">0</text>";
    out += "<text class=\"tick\" x=\"" + std::to_string(W - RIGHT - 60) + "\" y=\"" + std::to_string(H - 4) + "\">" +
           number_text(int64_t(moves.size())) + " words</text>";
    // The line starts at the origin, a score of 0 before the first word.
    std::string points = std::to_string(LEFT) + "," + std::to_string(H - BOTTOM);
    double span = double(W - LEFT - RIGHT), height = double(H - BOTTOM - TOP);
    for (size_t i = 0; i < totals.size(); i++) {
        char p[48];
        // Word i sits at step (i+1)/n along the axis. Tracing totals 5 and 8 with top 8: x = 40 +
        // 272 × 1/2 = 176 and y = 102 − 94 × 5/8 = 43.25, which prints as "176.0,43.2". The last
        // point is always at x 312.
        std::snprintf(p, sizeof p, " %.1f,%.1f", LEFT + span * double(i + 1) / double(totals.size()),
                      double(H - BOTTOM) - height * double(totals[i]) / double(top));
        points += p;
    }
    out += "<polyline class=\"line\" points=\"" + points + "\"/></svg>";
}

// Each row becomes an object; game is null unless the row has a positive game id, the same test
// the HTML table uses for its link.
nlohmann::json rows_json(const std::vector<StoreRow> &rows)
{
    nlohmann::json out = nlohmann::json::array();
    for (const StoreRow &r : rows)
        out.push_back({{"name", r.name},
                       {"location", r.location},
                       {"word", r.word},
                       {"score", r.score},
                       {"verified", r.verified},
                       {"game", r.game > 0 ? nlohmann::json(r.game) : nlohmann::json(nullptr)}});
    return out;
}

// A decimal id of at most 18 digits, or -1.
int64_t id_of(const char *text, const char **end)
{
    // At most 18 digits, so the value stays below the int64_t maximum (19 digits) and strtoll
    // cannot overflow. An empty run, such as "/game/x", gives -1.
    size_t n = std::strspn(text, "0123456789");
    if (n == 0 || n > 18) return -1;
    *end = text + n;
    return std::strtoll(std::string(text, n).c_str(), nullptr, 10);
}

// Replaces any body already built. content_type is not touched, so it stays the HTML default from
// WebAnswer.
void not_found(WebAnswer *out, const char *route)
{
    out->status = 404;
    out->route = route;
    out->body.clear();
    head(out->body, "Not found", false);
    out->body += "<p>There is no such page.</p>";
    foot(out->body);
}

void failed(WebAnswer *out, const char *route)
{
    out->status = 500;
    out->route = route;
    out->body.clear();
    head(out->body, "The tables cannot be read", false);
    out->body += "<p>The tables cannot be read just now. Try again in a moment.</p>";
    foot(out->body);
}

} // namespace

// A reference to the one shared list; callers add these headers to every answer, static files and
// errors included.
const std::vector<std::pair<const char *, const char *>> &web_headers(void)
{
    return HEADERS;
}

// Escapes the five characters that matter in both element text and quoted attribute values. Every
// other byte, including non-ASCII, passes unchanged.
std::string web_escape(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string web_date(int64_t ms)
{
    // Read as UTC, so the day turns over at midnight UTC. For example, ms 0 gives "1970-01-01".
    std::time_t t = std::time_t(ms / 1000);
    std::tm tm;
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

bool web_date_valid(const std::string &date)
{
    // Checks the fixed YYYY-MM-DD shape first, so stoi below sees digits only and cannot throw.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (date[i] < '0' || date[i] > '9') return false;
    std::tm tm = {};
    tm.tm_year = std::stoi(date.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(date.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(date.substr(8, 2));
    // Years before 1970 are refused, as are months above 12. Month 00 gives tm_mon −1, which
    // timegm moves into the year before, so the round trip rejects it.
    if (tm.tm_year < 70 || tm.tm_mon > 11) return false;
    // A day that does not exist comes back as another.
    return web_date(int64_t(timegm(&tm)) * 1000) == date;
}

std::string web_tables_json(const StoreTables &t)
{
    // The shape is {"current": [...], "best": [...], "daily": {"date": ..., "rows": [...]}}, with
    // the rows as rows_json builds them.
    nlohmann::json out = {{"current", rows_json(t.current)},
                          {"best", rows_json(t.best)},
                          {"daily", {{"date", t.date}, {"rows", rows_json(t.daily)}}}};
    // Bytes that are not UTF-8 (a name typed in another encoding) become U+FFFD rather than an error.
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The three tables side by side, in the order current, best, daily, in a grid that the style sheet
// turns into three columns from 900 px.
std::string web_home_page(const StoreTables &t)
{
    std::string out;
    out.reserve(16384);
    head(out, "Vell Castle online tables", true);
    out += "<p class=\"note\">The tables refresh every 30 seconds. <span class=\"v\">&#10003;</span> marks a "
           "play the service verified by replaying its game.</p><div class=\"tables\">";
    table(out, "current", "Playing now", t.current);
    table(out, "best", "Best plays", t.best);
    table(out, "daily", daily_title(t.date), t.daily);
    out += "</div>";
    foot(out);
    return out;
}

std::string web_daily_page(const StoreTables &t)
{
    std::string out;
    // This title passes through head, which escapes it. The date inside the section heading comes
    // from daily_title unescaped.
    head(out, "Vell Castle daily castle " + t.date, false);
    out += "<div class=\"tables\">";
    table(out, "daily", daily_title(t.date), t.daily);
    out += "</div>";
    foot(out);
    return out;
}

// Builds the board, the word list and the score chart for one game. The total is summed from the
// moves rather than taken from a stored score.
std::string web_game_page(const StoreGame &g, int selected)
{
    std::string out;
    out.reserve(32768);
    int64_t total = 0;
    for (const StoreMove &m : g.moves) total += m.points;
    head(out, "Vell Castle: a game of " + g.name, false);
    out += "<p>" + web_escape(g.name) + " from " + web_escape(g.location) +
           (g.date.empty() ? std::string() : ", " + web_escape(g.date)) + ": " + number_text(total) +
           " points in " + number_text(int64_t(g.moves.size())) + " words, verified by replaying the game.</p>";
    out += "<div class=\"game\"><section id=\"board\">";
    std::vector<std::pair<const std::vector<unsigned> *, const char *>> paths;
    std::string base = "/game/" + number_text(g.id);
    // When a word is selected, the board shows the position before that word (m.board) with only
    // that word's path. Any other value, such as -1, shows the final board with every path.
    if (selected >= 0 && size_t(selected) < g.moves.size()) {
        const StoreMove &m = g.moves[size_t(selected)];
        out += "<h2>Before " + web_escape(m.word) + " (word " + number_text(selected + 1) + ")</h2>";
        // Word i takes hue i mod 8, the same colour as on the final board; for example, the tenth
        // word (index 9) is blue, HUES[1].
        paths.push_back({&m.path, HUES[size_t(selected) % std::size(HUES)]});
        board_svg(out, m.board, paths);
        out += "<p><a href=\"" + base + "\">The final board with every word</a></p>";
    } else {
        out += "<h2>The final board</h2>";
        for (size_t i = 0; i < g.moves.size(); i++) paths.push_back({&g.moves[i].path, HUES[i % std::size(HUES)]});
        board_svg(out, g.board, paths);
    }
    out += "</section><section id=\"words\"><h2>Words</h2><ol class=\"words\">";
    for (size_t i = 0; i < g.moves.size(); i++) {
        const StoreMove &m = g.moves[i];
        // Links are 1-based (/game/ID/1 is index 0), matching the conversion in web_get.
        out += int(i) == selected ? "<li class=\"sel\">" : "<li>";
        out += "<a href=\"" + base + "/" + number_text(int64_t(i + 1)) + "\">" + web_escape(m.word) + "</a> " +
               number_text(m.points) + "</li>";
    }
    out += "</ol><h2>Score</h2>";
    chart_svg(out, g.moves);
    out += "</section></div>";
    foot(out);
    return out;
}

bool web_get(const WebSource &source, const char *path, int64_t now_ms, WebAnswer *out)
{
    if (std::strcmp(path, "/static/vell.css") == 0) {
        out->route = "/static";
        out->content_type = "text/css; charset=utf-8";
        // sizeof counts the literal's closing NUL, which is dropped so that the body holds only
        // the file's bytes.
        out->body.assign(STYLE, sizeof STYLE - 1);
        return true;
    }
    if (std::strcmp(path, "/static/icon.svg") == 0) {
        out->route = "/static";
        out->content_type = "image/svg+xml";
        out->body.assign(ICON, sizeof ICON - 1);
        return true;
    }
    // Exact matches only, so "/api/v1/tables/" or "/?x" fall through to false. "/daily/" is a
    // prefix, with the date after it.
    bool home = std::strcmp(path, "/") == 0, api = std::strcmp(path, "/api/v1/tables") == 0;
    bool daily = std::strncmp(path, "/daily/", 7) == 0;
    if (home || api || daily) {
        out->route = home ? "/" : api ? "/api/v1/tables" : "/daily";
        // The home page and the JSON show today's UTC date; the daily page takes its date from the
        // path.
        std::string date = daily ? std::string(path + 7) : web_date(now_ms);
        // The comma operator fills a 404 answer and still returns true, since the path belongs to
        // the web side.
        if (daily && !web_date_valid(date)) return not_found(out, out->route), true;
        StoreTables t;
        // The store's failure becomes a 500 page for every route here, the JSON route included, so
        // a failed API call answers in HTML.
        if (source.tables(source.context, now_ms, date, &t) != STORE_OK) return failed(out, out->route), true;
        if (api) {
            out->content_type = "application/json";
            out->body = web_tables_json(t);
        } else {
            out->body = home ? web_home_page(t) : web_daily_page(t);
        }
        return true;
    }
    if (std::strncmp(path, "/game/", 6) == 0) {
        const char *end = nullptr;
        int64_t id = id_of(path + 6, &end);
        int64_t word = 0;
        // "/game/12" leaves word at 0, and "/game/12/3" gives word 3. If the part after '/' has no
        // digits, word is −1 and the next line answers 404.
        if (id > 0 && *end == '/') word = id_of(end + 1, &end);
        // Rejects id 0, a bad word number and any trailing text, such as "/game/12x" or
        // "/game/12/3/". The id test comes first, so end is read only after id_of has set it.
        if (id <= 0 || word < 0 || *end) return not_found(out, "/game"), true;
        StoreGame g;
        StoreResult found = source.game(source.context, id, &g);
        // An unknown game is a 404; any other store result except success is a 500.
        if (found != STORE_OK && found != STORE_UNKNOWN_TOKEN) return failed(out, "/game"), true;
        // Word 0 (or none) shows the final board, and 1..moves.size() each show a word; anything
        // above is 404.
        if (found == STORE_UNKNOWN_TOKEN || size_t(word) > g.moves.size()) return not_found(out, "/game"), true;
        out->route = "/game";
        out->body = web_game_page(g, int(word) - 1);
        return true;
    }
    // Paths outside the web side leave out untouched, for the caller to handle.
    return false;
}
