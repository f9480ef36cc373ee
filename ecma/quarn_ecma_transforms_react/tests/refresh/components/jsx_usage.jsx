import React from "react";

const styled = { div: (s) => () => <div>{s[0]}</div> };
const lowercaseComponent = () => <span>lower</span>;
const Box = styled.div`color: red;`;
const UnusedBox = styled.div`color: blue;`;
const loaded = require("./loaded.js");
const Lazy = import("./lazy.js");
const usedCall = makeComponent();
const inner = lowercaseComponent;

function makeComponent() {
  return () => <b>made</b>;
}

export default function App() {
  return (
    <main>
      <lowercaseComponent />
      <Box />
      <usedCall />
      <loaded />
      <inner />
    </main>
  );
}
