import React from "react";

const items = [
  { id: "a", label: "Apple", extra: { title: "fruit" } },
  { id: "b", label: "Banana", extra: { title: "long" } },
  { id: "c", label: "Cherry", extra: {} },
];

function Item(props) {
  return <li {...props}>{props.label}</li>;
}

export default function App() {
  const common = { className: "row", "data-kind": "item" };
  return (
    <div>
      <ul>
        {items.map((item) => (
          <li key={item.id} title={item.label}>
            {item.label}
          </li>
        ))}
      </ul>
      <ol>
        {items.map((item) => <Item key={item.id} {...common} {...item.extra} label={item.label} />)}
      </ol>
      <ol>
        {items.map((item) => <li {...common} key={item.id}>{item.label}</li>)}
      </ol>
      <ol>
        {items.map((item) => <li {...common} key={item.id}>{item.label}: {item.id}</li>)}
      </ol>
      <dl>
        {items.map((item) => (
          <React.Fragment key={item.id}>
            <dt>{item.label}</dt>
            <dd>{item.id}</dd>
          </React.Fragment>
        ))}
      </dl>
      <p {...{ id: "inline", title: "object spread" }} className="last" />
    </div>
  );
}
