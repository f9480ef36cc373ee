import React, { useState, useEffect, useRef } from "react";

export default function App() {
  const [count, setCount] = useState(0);
  useEffect(() => {
    document.title = String(count);
  }, [count]);
  return (
    <div>
      <Counter start={count} />
      <Label text="x" />
      <Plain />
      <Arrow />
      <Exported />
    </div>
  );
}

function Counter({ start }) {
  const [n] = useState(() => start * 2);
  const ref = useRef(null);
  return <span ref={ref}>{n}</span>;
}

const Label = ({ text }) => <label>{text}</label>;

function Plain() {
  return <p>plain</p>;
}

const Arrow = () => {
  const [a, setA] = useState("a");
  return <i onClick={() => setA("b")}>{a}</i>;
};

export const Exported = function () {
  const [x] = useState({ deep: [1, 2] });
  return <b>{x.deep.length}</b>;
};

export function helper() {
  return 1;
}

function lowercase() {
  return null;
}

const notAComponent = () => () => null;
const Curried = () => () => null;
const Parenthesised = () => (() => null);
const One = () => null, Two = () => null;
const Éclair = () => null;
export class Klass extends React.Component {
  render() {
    return null;
  }
}
