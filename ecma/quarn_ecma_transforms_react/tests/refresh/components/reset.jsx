// @refresh reset
import React, { useState } from "react";

export default function App() {
  const [a] = useState(0);
  return <div>{a}</div>;
}

export const Other = () => {
  const [b] = useState(1);
  return <span>{b}</span>;
};
