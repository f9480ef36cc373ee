import React, { memo, forwardRef, useState } from "react";

const Button = memo(({ label }) => {
  const [pressed, setPressed] = useState(false);
  return <button onClick={() => setPressed(true)}>{label}{pressed ? "!" : ""}</button>;
});

const Input = forwardRef(function Input(props, ref) {
  return <input ref={ref} {...props} />;
});

const Both = memo(forwardRef((props, ref) => {
  const [v] = useState(1);
  return <span ref={ref}>{v}</span>;
}));

const Member = React.memo(function () {
  return <em>member</em>;
});

function Base() {
  return <u>base</u>;
}
const Wrapped = memo(Base);
const lower = memo(Base);
const base = () => null;
const ByLowercase = memo(base);
const connect = () => (C) => C;
const Connected = connect({})(Base);
const Required = require("./not-loaded.js");

// The wrapped components are not used as JSX names in this module (a use
// there registers a component under its own name only).
const all = [Button, Input, Both, Member, Wrapped];

export default memo(() => {
  const [on] = useState(true);
  return (
    <div>
      {all.map((C, i) => <C key={i} label="ok" />)}
      {on ? "on" : "off"}
    </div>
  );
});
