import React, { memo, forwardRef, useState } from "react";

// Used as JSX names in this module: registered under their own names, with
// the inner function still signed.
const Button = memo(({ label }) => {
  const [pressed] = useState(false);
  return <button>{label}{pressed ? "!" : ""}</button>;
});
const Input = forwardRef((props, ref) => <input ref={ref} {...props} />);

export default function App() {
  return (
    <div>
      <Button label="ok" />
      <Input />
    </div>
  );
}
