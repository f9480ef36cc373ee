#pragma once
// Tables kept for the process that fill during a compilation (parsed helpers,
// colour names) must not hold atoms of the compilation's session, which die
// with it. They fill under a LastingAtoms.

namespace quarn {

// While one lives, the atoms this thread makes are the process's, even inside
// an AtomSession. A text the session already holds becomes the process's
// with its atom, so that within the compilation equal texts stay one atom.
// Tables that other compilations share must hold their texts before those
// start (a compilation that made its own atom of a text before the table did
// keeps it): the compile service fills them before it opens its first
// session.
class LastingAtoms {
 public:
  LastingAtoms();
  ~LastingAtoms();
  LastingAtoms(const LastingAtoms&) = delete;
  LastingAtoms& operator=(const LastingAtoms&) = delete;
};

}  // namespace quarn
