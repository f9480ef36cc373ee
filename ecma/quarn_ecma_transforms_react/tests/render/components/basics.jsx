import React from "react";

function Greeting({ name, excited }) {
  return <h1 className="greeting">Hello, {name}{excited && "!"}</h1>;
}

const Badge = ({ count }) => (
  <span className="badge" data-count={count} aria-label={`${count} items`}>
    {count > 99 ? "99+" : count}
  </span>
);

function Status({ online }) {
  if (!online) return null;
  return <em>online</em>;
}

export default function App() {
  const user = { name: "Ada", id: 7 };
  return (
    <main id="app" style={{ color: "red", fontSize: 12 }}>
      <Greeting name={user.name} excited />
      <Greeting name="Bob" excited={false} />
      <Badge count={3} />
      <Badge count={120} />
      <Status online />
      <Status online={false} />
      {null}
      {undefined}
      {false}
      {0}
      {user.id === 7 ? <b>seven</b> : <i>other</i>}
      {[1, 2].length > 1 && <p>many</p>}
      <input disabled type="text" value="x" readOnly />
    </main>
  );
}
