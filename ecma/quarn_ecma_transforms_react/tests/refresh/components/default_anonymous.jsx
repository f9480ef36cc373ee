import React, { useState } from "react";

const lib = { hooks: { useThing: () => 1 }, useOther: () => 2 };

// Member callees: a hook on a member chain is not a custom hook; on an
// identifier other than React it is.
export function MemberChain() {
  const a = lib.hooks.useThing();
  const b = lib.useOther();
  const [c] = React.useState(3);
  return a + b + c;
}

export const Reducer = () => {
  const [s, d] = React.useReducer((x) => x, 0, (x) => x);
  return s;
};

export default function () {
  const [n] = useState(0);
  return <p>{n}</p>;
}
