import React, { useState } from "react";

/* @refresh reset */
function Page() {
  const [n] = useState(0);
  return <p>{n}</p>;
}

export class Legacy extends React.Component {
  render() {
    return <i>legacy</i>;
  }
}

export default Page;
