import React from "react";

export default function App() {
  const options = ["one", "two"];
  return (
    <form action="/submit" method="post">
      <label htmlFor="name">Name</label>
      <input id="name" name="name" defaultValue="Ada" maxLength={20} required />
      <input type="checkbox" defaultChecked />
      <select defaultValue="two">
        {options.map((o) => (
          <option key={o} value={o}>
            {o.toUpperCase()}
          </option>
        ))}
      </select>
      <textarea defaultValue={"multi\nline"} rows={3} />
      <div dangerouslySetInnerHTML={{ __html: "<b>raw</b>" }} />
      <svg viewBox="0 0 10 10" width="10">
        <circle cx="5" cy="5" r="4" strokeWidth={2} fill="none" />
        <path d="M0 0L10 10" />
      </svg>
      <button type="submit" onClick={() => {}}>
        Send
      </button>
    </form>
  );
}
