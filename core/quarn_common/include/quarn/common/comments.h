#pragma once
// The store of a compilation's comments, outside the syntax tree: leading and
// trailing lists keyed by byte position.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/atom.h"
#include "quarn/common/pos.h"

namespace quarn {

enum class CommentKind : uint8_t { Line = 0, Block = 1 };

struct Comment {
  CommentKind kind = CommentKind::Line;
  Span span;
  Atom text;  // without delimiters; read comments' atoms are unshared

  bool operator==(const Comment& o) const {
    return kind == o.kind && span == o.span && text.str() == o.text.str();
  }
};

using CommentList = std::vector<Comment>;

// The operations in their fixed slot order.
class Comments {
 public:
  virtual ~Comments() = default;
  virtual void add_leading_comment(BytePos pos, Comment comment) = 0;
  virtual void add_leading_comments(BytePos pos, CommentList comments) = 0;
  virtual bool has_leading_comments(BytePos pos) const = 0;
  virtual void move_leading_comments(BytePos from, BytePos to) = 0;
  virtual std::optional<CommentList> take_leading_comments(BytePos pos) = 0;
  virtual std::optional<CommentList> get_leading_comments(BytePos pos) const = 0;
  virtual void add_trailing_comment(BytePos pos, Comment comment) = 0;
  virtual void add_trailing_comments(BytePos pos, CommentList comments) = 0;
  virtual bool has_trailing_comments(BytePos pos) const = 0;
  virtual void move_trailing_comments(BytePos from, BytePos to) = 0;
  virtual std::optional<CommentList> take_trailing_comments(BytePos pos) = 0;
  virtual std::optional<CommentList> get_trailing_comments(BytePos pos) const = 0;
  virtual void add_pure_comment(BytePos pos) = 0;
  virtual bool has_flag(BytePos pos, std::string_view flag) const = 0;
};

struct BytePosHash {
  size_t operator()(BytePos p) const {
    return static_cast<size_t>(uint64_t{p.value} * 0x517CC1B727220A95ull);
  }
};

using CommentMap = absl::flat_hash_map<BytePos, CommentList, BytePosHash>;

// One comment map with a borrow flag: any number of shared borrows or one
// exclusive borrow. A conflicting borrow is a programming error that stops.
class CommentCell {
 public:
  class Shared {
   public:
    explicit Shared(const CommentCell& cell);
    ~Shared() { --cell_->borrows_; }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    const CommentMap& operator*() const { return cell_->map_; }
    const CommentMap* operator->() const { return &cell_->map_; }

   private:
    const CommentCell* cell_;
  };
  class Exclusive {
   public:
    explicit Exclusive(CommentCell& cell);
    ~Exclusive() {
      if (cell_) cell_->borrows_ = 0;
    }
    Exclusive(Exclusive&& o) noexcept : cell_(std::exchange(o.cell_, nullptr)) {}
    Exclusive(const Exclusive&) = delete;
    Exclusive& operator=(const Exclusive&) = delete;
    CommentMap& operator*() const { return cell_->map_; }
    CommentMap* operator->() const { return &cell_->map_; }

   private:
    CommentCell* cell_;
  };

 private:
  CommentMap map_;
  mutable int borrows_ = 0;  // > 0 shared, -1 exclusive
};

// The store of one compilation. Copies share the two maps; one thread only.
class SingleThreadedComments final : public Comments {
 public:
  SingleThreadedComments();

  void add_leading_comment(BytePos pos, Comment comment) override;
  void add_leading_comments(BytePos pos, CommentList comments) override;
  bool has_leading_comments(BytePos pos) const override;
  void move_leading_comments(BytePos from, BytePos to) override;
  std::optional<CommentList> take_leading_comments(BytePos pos) override;
  std::optional<CommentList> get_leading_comments(BytePos pos) const override;
  void add_trailing_comment(BytePos pos, Comment comment) override;
  void add_trailing_comments(BytePos pos, CommentList comments) override;
  bool has_trailing_comments(BytePos pos) const override;
  void move_trailing_comments(BytePos from, BytePos to) override;
  std::optional<CommentList> take_trailing_comments(BytePos pos) override;
  std::optional<CommentList> get_trailing_comments(BytePos pos) const override;
  void add_pure_comment(BytePos pos) override;
  bool has_flag(BytePos pos, std::string_view flag) const override;

  // Exclusive access to both maps at once: (leading, trailing).
  std::pair<CommentCell::Exclusive, CommentCell::Exclusive> borrow_all_mut();

 private:
  std::shared_ptr<CommentCell> leading_;
  std::shared_ptr<CommentCell> trailing_;
};

// A store that may be absent: forwards when present; otherwise queries answer
// false or nothing and changes do nothing. Also serves as a plain reference to
// any Comments object.
class MaybeComments final : public Comments {
 public:
  MaybeComments() = default;
  explicit MaybeComments(Comments* inner) : inner_(inner) {}
  Comments* get() const { return inner_; }

  void add_leading_comment(BytePos pos, Comment comment) override;
  void add_leading_comments(BytePos pos, CommentList comments) override;
  bool has_leading_comments(BytePos pos) const override;
  void move_leading_comments(BytePos from, BytePos to) override;
  std::optional<CommentList> take_leading_comments(BytePos pos) override;
  std::optional<CommentList> get_leading_comments(BytePos pos) const override;
  void add_trailing_comment(BytePos pos, Comment comment) override;
  void add_trailing_comments(BytePos pos, CommentList comments) override;
  bool has_trailing_comments(BytePos pos) const override;
  void move_trailing_comments(BytePos from, BytePos to) override;
  std::optional<CommentList> take_trailing_comments(BytePos pos) override;
  std::optional<CommentList> get_trailing_comments(BytePos pos) const override;
  void add_pure_comment(BytePos pos) override;
  bool has_flag(BytePos pos, std::string_view flag) const override;

 private:
  Comments* inner_ = nullptr;
};

// Whether a block comment's text holds a line "#__FLAG__" or "@__FLAG__".
bool comment_has_flag(const Comment& comment, std::string_view flag);

}  // namespace quarn
