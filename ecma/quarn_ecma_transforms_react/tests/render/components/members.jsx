import React from "react";

const UI = {
  Card: ({ title, children }) => (
    <div className="card">
      <h2>{title}</h2>
      {children}
    </div>
  ),
  Nested: { Label: ({ text }) => <label>{text}</label> },
};

function List({ items, render }) {
  return <ul>{items.map((x, i) => <li key={i}>{render(x)}</li>)}</ul>;
}

function Wrapper(props) {
  return <div className="wrap">{props.children}</div>;
}

const components = { strong: (p) => <strong {...p} />, small: (p) => <small {...p} /> };

export default function App() {
  const Picked = components["small"];
  const $Dollar = () => <code>$</code>;
  const _Under = () => <code>_</code>;
  return (
    <Wrapper>
      <UI.Card title="Title">
        <UI.Nested.Label text="nested label" />
        <p>body</p>
      </UI.Card>
      <List items={[1, 2, 3]} render={(x) => <b>{x * 2}</b>} />
      <Picked>picked</Picked>
      <$Dollar />
      <_Under />
      <my-element some-attr="v" class="custom">custom</my-element>
      <div data-test-id="t" aria-hidden="true" tabIndex={-1} />
    </Wrapper>
  );
}
