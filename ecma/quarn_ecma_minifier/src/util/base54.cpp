// Character frequencies of the output and the mangler's alphabet.
#include <algorithm>
#include <numeric>
#include <vector>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/minifier/mangle.h"
#include "quarn/ecma/visit/leaves.h"

namespace quarn::minifier {
namespace {

constexpr std::string_view kDefaultOrder =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$_";

constexpr std::array<int8_t, 256> make_index() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (size_t i = 0; i < kDefaultOrder.size(); ++i)
    t[static_cast<unsigned char>(kDefaultOrder[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr std::array<int8_t, 256> kIndex = make_index();

// Takes off the characters of the names the mangler replaces. Property names
// are not variables and are not entered.
class Uncounter final : public ast::LeafSkippingVisit<ast::Visit> {
 public:
  Uncounter(CharFreq& freq, const transforms::IdSet& preserved, SyntaxContext unresolved,
            MangleSites& sites)
      : freq_(freq), preserved_(preserved), unresolved_(unresolved), sites_(sites) {}

  void visit_ident(const ast::Ident& id) override {
    if (id.ctxt == unresolved_ && id.sym != "arguments") return;
    if (!preserved_.empty() && preserved_.contains(ast::to_id(id))) return;
    freq_.scan(id.sym.str(), -1);
  }

  // A shorthand or a specifier without `as` prints its name once; renamed,
  // it prints the old name as the key and the new one beside it, so the old
  // text stays in the output.
  void visit_prop(const ast::Prop& n) override {
    if (!n.is_shorthand()) ast::Visit::visit_prop(n);
  }
  void visit_assign_pat_prop(const ast::AssignPatProp& n) override {
    if (n.value) visit_expr(**n.value);
  }
  // The other side of an `as` is a name of the module's interface, printed
  // as it is.
  void visit_import_named_specifier(const ast::ImportNamedSpecifier& n) override {
    if (n.imported) visit_ident(n.local);
  }
  void visit_export_named_specifier(const ast::ExportNamedSpecifier& n) override {
    if (n.exported && n.orig.is_ident()) visit_ident(n.orig.as_ident());
  }

  void visit_labeled_stmt(const ast::LabeledStmt& n) override {
    sites_.labels.push_back(&n.label);
    ast::Visit::visit_labeled_stmt(n);
  }
  void visit_break_stmt(const ast::BreakStmt& n) override {
    if (n.label) sites_.labels.push_back(&*n.label);
    ast::Visit::visit_break_stmt(n);
  }
  void visit_continue_stmt(const ast::ContinueStmt& n) override {
    if (n.label) sites_.labels.push_back(&*n.label);
    ast::Visit::visit_continue_stmt(n);
  }
  void visit_private_name(const ast::PrivateName& n) override {
    sites_.private_names.push_back(&n);
    ast::Visit::visit_private_name(n);
  }
  void visit_call_expr(const ast::CallExpr& n) override {
    if (!sites_.direct_eval && n.callee.is_expr() && n.callee.as_expr()->is_ident() &&
        n.callee.as_expr()->as_ident().sym == "eval")
      sites_.direct_eval = true;
    ast::Visit::visit_call_expr(n);
  }

 private:
  CharFreq& freq_;
  const transforms::IdSet& preserved_;
  SyntaxContext unresolved_;
  MangleSites& sites_;
};

}  // namespace

void CharFreq::scan(std::string_view text, int32_t delta) {
  if (text.size() < 4096) {
    for (char c : text) {
      int8_t i = kIndex[static_cast<unsigned char>(c)];
      if (i >= 0) counts[static_cast<size_t>(i)] += delta;
    }
    return;
  }
  // A whole printed program: four byte histograms, so that neighbouring
  // equal bytes do not wait on one counter, and no branch per byte.
  std::vector<uint32_t> hist(4 * 256, 0);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size(), i = 0;
  for (; i + 4 <= n; i += 4) {
    ++hist[p[i]];
    ++hist[256 + p[i + 1]];
    ++hist[512 + p[i + 2]];
    ++hist[768 + p[i + 3]];
  }
  for (; i < n; ++i) ++hist[p[i]];
  for (std::size_t c = 0; c < 256; ++c) {
    int8_t at = kIndex[c];
    if (at < 0) continue;
    uint32_t seen = hist[c] + hist[256 + c] + hist[512 + c] + hist[768 + c];
    counts[static_cast<size_t>(at)] += delta * static_cast<int32_t>(seen);
  }
}

CharFreq CharFreq::count_printed(const ast::Program& program) {
  CharFreq freq;
  const ast::Option<Atom>& shebang =
      program.is_module() ? program.as_module().shebang : program.as_script().shebang;
  if (shebang) freq.scan(shebang->str(), 1);
  std::string text;
  codegen::CodegenConfig cfg;
  cfg.minify = true;
  cfg.target = EsVersion::EsNext;
  if (auto r = codegen::print_program(cfg, nullptr, nullptr, program, text); !r.is_ok())
    internal_error("cannot print the program into the character counter: " + r.error().message);
  freq.scan(text, 1);
  return freq;
}

void CharFreq::uncount_names(const ast::Program& program, const transforms::IdSet& preserved,
                             SyntaxContext unresolved, MangleSites& sites) {
  Uncounter(*this, preserved, unresolved, sites).visit_program(program);
}

std::string CharFreq::alphabet() const {
  std::array<size_t, 64> order;
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return counts[a] > counts[b]; });
  std::string out;
  out.reserve(64);
  for (size_t i : order)
    if (kDefaultOrder[i] < '0' || kDefaultOrder[i] > '9') out.push_back(kDefaultOrder[i]);
  for (size_t i : order)
    if (kDefaultOrder[i] >= '0' && kDefaultOrder[i] <= '9') out.push_back(kDefaultOrder[i]);
  if (out.size() != 64) internal_error("the mangler's alphabet must have 64 characters");
  return out;
}

}  // namespace quarn::minifier
