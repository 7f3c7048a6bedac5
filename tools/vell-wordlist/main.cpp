// vell-wordlist SOURCE OUTFILE
//
// Compiles a plain word list (one word per line, lower-case letters a..z,
// blank lines skipped) into the game's word list file ("words/wordlist.dat"):
// a header word, the node count N and the 26 letter trees, written
// depth-first with each node's children in alphabetical order. The same
// source always gives the same bytes.
#include "vell_dict.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t WORDLIST_HEADER = 1;  // format version; the game ignores it

struct TrieNode {
    char letter;
    bool terminal;
    std::vector<int> children;  // indexes into the trie, kept sorted by letter
};

TrieNode trie_node(char letter)
{
    return TrieNode{letter, false, {}};
}

struct Trie {
    std::vector<TrieNode> nodes;

    int child(int parent, char letter)
    {
        auto &kids = nodes[size_t(parent)].children;
        size_t at = 0;
        while (at < kids.size() && nodes[size_t(kids[at])].letter < letter)
            ++at;
        if (at < kids.size() && nodes[size_t(kids[at])].letter == letter)
            return kids[at];
        int made = int(nodes.size());
        nodes.push_back(trie_node(letter));
        auto &again = nodes[size_t(parent)].children;  // push_back may have moved it
        again.insert(again.begin() + long(at), made);
        return made;
    }
};

void put_be32(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

uint8_t node_byte(const TrieNode &n, bool has_sibling)
{
    uint8_t b = uint8_t(n.letter - 'a');
    if (has_sibling)
        b |= DICT_SIBLING;
    if (!n.children.empty())
        b |= DICT_CHILD;
    if (n.terminal)
        b |= DICT_TERMINAL;
    return b;
}

// Writes a child list: each node, then its own children, then its siblings.
void write_list(const Trie &t, const std::vector<int> &list, std::vector<uint8_t> &out)
{
    for (size_t i = 0; i < list.size(); ++i) {
        const TrieNode &n = t.nodes[size_t(list[i])];
        out.push_back(node_byte(n, i + 1 < list.size()));
        write_list(t, n.children, out);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: vell-wordlist SOURCE OUTFILE\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        fprintf(stderr, "vell-wordlist: cannot read %s\n", argv[1]);
        return 1;
    }
    Trie trie;
    for (unsigned i = 0; i < DICT_LETTERS; ++i)
        trie.nodes.push_back(trie_node(char('a' + i)));
    std::string line;
    unsigned line_no = 0, words = 0;
    while (std::getline(in, line)) {
        ++line_no;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        for (char c : line) {
            if (c < 'a' || c > 'z') {
                fprintf(stderr, "vell-wordlist: %s:%u: \"%s\" is not a lower-case word\n",
                        argv[1], line_no, line.c_str());
                return 1;
            }
        }
        int node = line[0] - 'a';
        for (size_t i = 1; i < line.size(); ++i)
            node = trie.child(node, line[i]);
        trie.nodes[size_t(node)].terminal = true;
        ++words;
    }

    std::vector<uint8_t> tree;
    for (unsigned i = 0; i < DICT_LETTERS; ++i) {
        const TrieNode &root = trie.nodes[i];
        tree.push_back(node_byte(root, false));
        write_list(trie, root.children, tree);
    }
    std::vector<uint8_t> file;
    put_be32(file, WORDLIST_HEADER);
    put_be32(file, uint32_t(tree.size()));
    file.insert(file.end(), tree.begin(), tree.end());

    // Check the result with the game's own loader before writing it.
    Dictionary *dict = nullptr;
    char error[160];
    if (!dict_parse(file.data(), file.size(), &dict, error, sizeof error)) {
        fprintf(stderr, "vell-wordlist: internal error, output rejected: %s\n", error);
        return 1;
    }
    dict_free(dict);

    std::filesystem::path out_path(argv[2]);
    std::error_code ec;
    if (out_path.has_parent_path())
        std::filesystem::create_directories(out_path.parent_path(), ec);
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(file.data()), long(file.size()));
    out.close();
    if (!out) {
        fprintf(stderr, "vell-wordlist: cannot write %s\n", argv[2]);
        return 1;
    }
    printf("vell-wordlist: %u words, %zu nodes -> %s\n", words, tree.size(), argv[2]);
    return 0;
}
