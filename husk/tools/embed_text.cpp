// Build-time generator: turns a file into a C++ source that defines
//   namespace a::b { extern const std::string_view name; }
// holding the file's bytes unchanged. Usage: husk_embed text OUT.cpp a::b::name FILE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "octal_literal.hpp"

namespace {

using husk::tools::octal_literal;

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || std::string(argv[1]) != "text") {
    std::fprintf(stderr, "usage: husk_embed text OUT.cpp SYMBOL FILE\n");
    return 2;
  }
  std::ifstream probe(argv[4], std::ios::binary);
  if (!probe) {
    std::fprintf(stderr, "husk_embed: cannot read %s\n", argv[4]);
    return 1;
  }
  const std::string symbol = argv[3];
  const auto cut = symbol.rfind("::");
  const std::string ns = cut == std::string::npos ? "" : symbol.substr(0, cut);
  const std::string name = cut == std::string::npos ? symbol : symbol.substr(cut + 2);
  const std::string bytes = read_file(argv[4]);

  std::ostringstream src;
  src << "// Generated from " << argv[4] << "; do not edit.\n#include <string_view>\n";
  if (!ns.empty()) src << "namespace " << ns << " {\n";
  src << "namespace {\nconstexpr char bytes_[] =\n" << octal_literal(bytes) << ";\n}\n"
      << "extern const std::string_view " << name << ";\n"
      << "const std::string_view " << name << "{bytes_, " << bytes.size() << "};\n";
  if (!ns.empty()) src << "}\n";

  std::ofstream out(argv[2], std::ios::binary);
  out << src.str();
  return out ? 0 : 1;
}
