import React, { Fragment } from "react";

function Pair({ left, right }) {
  return (
    <>
      <span>{left}</span>
      <span>{right}</span>
    </>
  );
}

function One() {
  return <>only</>;
}

function Empty() {
  return <></>;
}

export default function App() {
  return (
    <section>
      <Pair left="L" right="R" />
      <One />
      <Empty />
      <>
        <>
          <i>deep</i>
        </>
        text
      </>
      <Fragment>
        <b>named fragment</b>
      </Fragment>
      <React.Fragment>{"single"}</React.Fragment>
    </section>
  );
}
